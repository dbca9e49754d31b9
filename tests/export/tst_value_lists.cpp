#include "ChosenValues.h"
#include "MatchEntry.h"
#include "SelectPlaceholders.h"
#include "ValueList.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(SqlDialect)

namespace {

// The servers that read the selects: MariaDB 10.11.6, and the same with
// NO_BACKSLASH_ESCAPES in its sql_mode.
const SqlDialect mariaDb{.version = 101106, .mariaDb = true};
const SqlDialect noBackslashEscapes{.version = 101106, .mariaDb = true, .backslashEscapes = false};

} // namespace

// The extra fields' value lists without a server: how a select gets its
// placeholders bound, the rows' texts and ids, and what the export button
// stores.
class TestValueLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholders_data();
    void placeholders();
    void rowTexts_data();
    void rowTexts();
    void rowIds_data();
    void rowIds();
    void chosenValues_data();
    void chosenValues();
};

void TestValueLists::placeholders_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<std::optional<QString>>("f1");
    QTest::addColumn<std::optional<QString>>("f2");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<SqlDialect>("dialect");

    const std::optional<QString> none;
    const auto row = [](const char *name, const QString &select, std::optional<QString> f1,
                        std::optional<QString> f2, const QString &sql, const QStringList &values,
                        const SqlDialect &dialect = mariaDb) {
        QTest::newRow(name) << select << f1 << f2 << sql << values << dialect;
    };
    const QString rooms = QStringLiteral("select id, text from rooms where building = ");
    row("between single quotes", rooms + "'%F1%'", "B1", none, rooms + "?", {"B1"});
    row("standing alone", rooms + "%F1%", "7", none, rooms + "?", {"7"});
    row("both, in the order written",
        "select id, text from r where a = '%F2%' and b = %F1% or c = '%F1%'", "one", "two",
        "select id, text from r where a = ? and b = ? or c = ?", {"two", "one", "one"});
    row("no selected text", rooms + "'%F1%'", none, none, rooms + "'%F1%'", {});
    row("second list leaves %F2%", "select id, text from r where a = '%F2%' and b = '%F1%'", "x",
        none, "select id, text from r where a = '%F2%' and b = ?", {"x"});
    row("empty id", rooms + "'%F1%'", "", none, rooms + "?", {""});
    row("inside a longer literal", rooms + "'%F1%-x'", "B1", none, rooms + "'%F1%-x'", {});
    row("inside a like pattern", "select id, text from r where t like '%%F1%%'", "B1", none,
        "select id, text from r where t like '%%F1%%'", {});
    row("after a doubled quote", "select id, text from r where t = 'a''%F1%'", "B1", none,
        "select id, text from r where t = 'a''%F1%'", {});
    row("after an escaped quote", R"(select 'it\'s' as text, id from r where b = '%F1%')", "B1",
        none, R"(select 'it\'s' as text, id from r where b = ?)", {"B1"});
    row("between double quotes", R"(select id, text from r where b = "%F1%")", "B1", none,
        R"(select id, text from r where b = "%F1%")", {});
    row("identifier", "select id, `%F1%` as text from r where b = %F1%", "B1", none,
        "select id, `%F1%` as text from r where b = ?", {"B1"});
    row("comments", "select id, text from r -- %F1%\n# %F2%\nwhere /* %F1% */ b = %F2%", "B1", "B2",
        "select id, text from r -- %F1%\n# %F2%\nwhere /* %F1% */ b = ?", {"B2"});
    row("executable comments are code",
        "select id, text from r where b = 'B9' /*! or b = '%F1%' */ /* or c = %F1% */", "B1", none,
        "select id, text from r where b = 'B9' /*! or b = ? */ /* or c = %F1% */", {"B1"});
    row("versioned executable comments",
        "select id, text from r where a = 0 /*!50000 or a = %F1%*/ /*M!100100or b = '%F2%' */", "7",
        "B2", "select id, text from r where a = 0 /*!50000 or a = ?*/ /*M!100100or b = ? */",
        {"7", "B2"});
    row("a quoted end inside an executable comment",
        "select id, text from r where 1 /*! and b <> '*/' and c = %F1% */ -- %F1%", "7", none,
        "select id, text from r where 1 /*! and b <> '*/' and c = ? */ -- %F1%", {"7"});
    row("a comment that does not begin with the mark",
        "select id, text from r where a = 1 /* ! %F1% */ /*M %F1% */", "7", none,
        "select id, text from r where a = 1 /* ! %F1% */ /*M %F1% */", {});
    row("two hyphens without a blank are no comment",
        "select id, text from r where a = 5 --%F1% or b = '%F1%'", "7", none,
        "select id, text from r where a = 5 --? or b = ?", {"7", "7"});
    // Executable comments as the server reads them: MariaDB 10.11.6 skips
    // the MySQL versions 5.7.0 to 9.99.99 of "/*!" and every version above
    // its own; MySQL 8.0.36 runs every "/*!" version up to its own, reads
    // five digits of it, and takes "/*M!" for an ordinary comment.
    const QString a = QStringLiteral("select id, text from r where a = 0");
    row("versions that MariaDB skips",
        a + " /*!50700 or a = %F1% */ /*!80000 or a = %F1%*/ /*!99999or a = %F1% */ "
            "/*!050700 or a = %F1% */ /*!101107 or a = %F2% */ /*M!101107 or a = %F2% */",
        "7", "8",
        a + " /*!50700 or a = %F1% */ /*!80000 or a = %F1%*/ /*!99999or a = %F1% */ "
            "/*!050700 or a = %F1% */ /*!101107 or a = %F2% */ /*M!101107 or a = %F2% */",
        {});
    row("versions that MariaDB runs",
        a + " /*!50699 or a = %F1% */ /*!100000 or a = %F1% */ /*!101106 or a = %F2% */ "
            "/*M!101106 or a = %F2% */ /*M!80000 or a = %F1% */ /*M!00000 or a = %F2% */",
        "7", "8",
        a + " /*!50699 or a = ? */ /*!100000 or a = ? */ /*!101106 or a = ? */ "
            "/*M!101106 or a = ? */ /*M!80000 or a = ? */ /*M!00000 or a = ? */",
        {"7", "7", "8", "8", "7", "8"});
    row("fewer than five digits are code", a + " or a = /*!1234 + %F1% */ /*M!9%F1% */", "7", none,
        a + " or a = /*!1234 + ? */ /*M!9? */", {"7", "7"});
    row("a skipped comment holds one comment of its own",
        a + " /*!99999 or a = %F1% /* %F1% */ or a = '%F1%' */ or b = %F1% "
            "/*!80000 /* /* %F1% */ or a = %F1% */ or c = %F1%",
        "7", none,
        a + " /*!99999 or a = %F1% /* %F1% */ or a = '%F1%' */ or b = ? "
            "/*!80000 /* /* %F1% */ or a = %F1% */ or c = ?",
        {"7", "7"});
    row("a skipped comment inside one that runs",
        a + " /*! or a = %F1% /*!99999 or b = %F1% */ or c = %F1% */ or d = %F1%", "7", none,
        a + " /*! or a = ? /*!99999 or b = %F1% */ or c = ? */ or d = ?", {"7", "7", "7"});
    const SqlDialect mySql{.version = 80036, .mariaDb = false};
    row("MySQL runs its versions",
        a + " /*!50700 or a = %F1% */ /*!80036 or a = %F1% */ /*!80037 or a = %F1% */ "
            "/*!800361 or a = %F2%*/",
        "7", "8",
        a + " /*!50700 or a = ? */ /*!80036 or a = ? */ /*!80037 or a = %F1% */ "
            "/*!800361 or a = ?*/",
        {"7", "7", "8"}, mySql);
    row("MySQL reads MariaDB's mark as a comment",
        a + " /*M! or a = %F1% */ /*M!100100 or a = %F1% */ or b = %F1%", "7", none,
        a + " /*M! or a = %F1% */ /*M!100100 or a = %F1% */ or b = ?", {"7"}, mySql);
    // "--" starts a comment before a blank or any ASCII control character.
    row("two hyphens and a control character",
        a + " --\t%F1%\n or a = %F1% --\x01%F1%\n --\x1f%F1%\n --\x7f%F1%\r\n --\v%F1%\n --", "7",
        none, a + " --\t%F1%\n or a = ? --\x01%F1%\n --\x1f%F1%\n --\x7f%F1%\r\n --\v%F1%\n --",
        {"7"});
    row("two hyphens and a space of Unicode",
        a + " --\u00A0%F1% --\u2028%F1% --\u3000%F1% --\u0085%F1%", "7", none,
        a + " --\u00A0? --\u2028? --\u3000? --\u0085?", {"7", "7", "7", "7"});
    row("a backslash in a back-tick name is a character",
        R"(select id, `a\` as text from r where b = '%F1%' or `\` = %F1%)", "B1", none,
        R"(select id, `a\` as text from r where b = ? or `\` = ?)", {"B1", "B1"});
    row("unclosed quote", rooms + "'%F1%", "B1", none, rooms + "'%F1%", {});
    row("hostile id stays a value", rooms + "'%F1%'", "x' or '1'='1", none, rooms + "?",
        {"x' or '1'='1"});
    row("id holding the other placeholder", "select id, text from r where a = %F1% and b = %F2%",
        "%F2%", "'; drop table r; --", "select id, text from r where a = ? and b = ?",
        {"%F2%", "'; drop table r; --"});
    row("no placeholder", "select id, text from r where a = '?'", "B1", "B2",
        "select id, text from r where a = '?'", {});

    // With NO_BACKSLASH_ESCAPES a backslash is a character like any other.
    const QString backslash = R"(select id, text from r where t <> '\' and b = '%F1%')";
    row("backslash before a closing quote", backslash, "B1", none,
        R"(select id, text from r where t <> '\' and b = ?)", {"B1"}, noBackslashEscapes);
    row("backslash escaping a quote", backslash, "B1", none,
        R"(select id, text from r where t <> '\' and b = '?')", {"B1"});
    row("backslash before the closing double quote",
        R"(select id, text from r where t in ("a\", '%F1%') or u = 'b\\')", "B1", none,
        R"(select id, text from r where t in ("a\", ?) or u = 'b\\')", {"B1"}, noBackslashEscapes);
    row("doubled quote without backslash escapes",
        R"(select id, text from r where t = 'it''s \' or b = '%F1%')", "B1", none,
        R"(select id, text from r where t = 'it''s \' or b = ?)", {"B1"}, noBackslashEscapes);

    // A character set introducer goes with the quotes.
    row("introducer", "select id, text from r where b = _utf8mb4'%F1%' collate utf8mb4_bin", "B1",
        none, "select id, text from r where b = ? collate utf8mb4_bin", {"B1"});
    row("introducer across a blank and a comment",
        "select id, text from r where b = _latin1 /* x */\n'%F2%'", none, "B2",
        "select id, text from r where b =  /* x */\n?", {"B2"});
    row("national introducers", "select id, text from r where b = N'%F1%' or c = n'%F2%'", "B1",
        "B2", "select id, text from r where b = ? or c = ?", {"B1", "B2"});
    row("introducer, no selected text", "select id, text from r where b = _utf8mb4'%F1%'", none,
        none, "select id, text from r where b = _utf8mb4'%F1%'", {});
    row("introducer before a longer literal", "select id, text from r where b = _utf8mb4'%F1%x'",
        "B1", none, "select id, text from r where b = _utf8mb4'%F1%x'", {});
    row("a name that ends in an introducer's form",
        "select id, text from r where b = x_utf8mb4'%F1%' or c = AN'%F1%'", "B1", none,
        "select id, text from r where b = x_utf8mb4? or c = AN?", {"B1", "B1"});
    row("N before a blank is a name", "select id, text from r where b = N '%F1%'", "B1", none,
        "select id, text from r where b = N ?", {"B1"});
    row("introducer before something else", "select id, text, _utf8mb4 x from r where b = '%F1%'",
        "B1", none, "select id, text, _utf8mb4 x from r where b = ?", {"B1"});
}

void TestValueLists::placeholders()
{
    QFETCH(QString, select);
    QFETCH(std::optional<QString>, f1);
    QFETCH(std::optional<QString>, f2);
    QFETCH(SqlDialect, dialect);
    const BoundSelect bound = bindPlaceholders(select, {f1, f2}, dialect);
    QTEST(bound.sql, "sql");
    QTEST(bound.values, "values");
    QCOMPARE(bound.sql.count(u'?') - select.count(u'?'), bound.values.size());
}

void TestValueLists::rowTexts_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rowText");

    QTest::newRow("list 1") << 1 << "12"
                            << "Room A"
                            << "12 - Room A";
    QTest::newRow("list 1, empty text") << 1 << "12"
                                        << ""
                                        << "12 - ";
    QTest::newRow("list 1, ampersand") << 1 << "3"
                                       << "R&D && more"
                                       << "3 - R&D && more";
    QTest::newRow("list 2") << 2 << "12"
                            << "Room A"
                            << "12 - Room A";
    QTest::newRow("list 2, empty text") << 2 << "12"
                                        << ""
                                        << "12";
    QTest::newRow("list 3, ampersand") << 3 << "a&b"
                                       << "R&D"
                                       << "a&b - R&D";
    QTest::newRow("list 3, empty text") << 3 << "7"
                                        << ""
                                        << "7";
}

void TestValueLists::rowTexts()
{
    QFETCH(int, list);
    QFETCH(QString, id);
    QFETCH(QString, text);
    QTEST(valueRowText(list, id, text), "rowText");
}

void TestValueLists::rowIds_data()
{
    QTest::addColumn<QString>("rowText");
    QTest::addColumn<QString>("id");

    QTest::newRow("id and text") << "12 - Room A"
                                 << "12";
    QTest::newRow("blanks before the separator") << "7    - Room"
                                                 << "7";
    QTest::newRow("static value") << "  Room 4  "
                                  << "Room 4";
    QTest::newRow("first separator") << "a - b - c"
                                     << "a";
    QTest::newRow("begins with the separator") << " - x"
                                               << "";
    QTest::newRow("hyphen without blanks") << "a-b"
                                           << "a-b";
    QTest::newRow("hyphen with one blank") << "a -b"
                                           << "a -b";
    QTest::newRow("list 1 row with empty text") << "12 - "
                                                << "12";
    QTest::newRow("colon") << "a:b - c"
                           << "a:b";
    QTest::newRow("empty") << ""
                           << "";
}

void TestValueLists::rowIds()
{
    QFETCH(QString, rowText);
    QTEST(rowId(rowText), "id");
}

void TestValueLists::chosenValues_data()
{
    QTest::addColumn<QStringList>("entries"); // 15 to 17 before
    QTest::addColumn<QList<bool>>("inUse");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("stored"); // 15 to 17 after

    const QStringList fourParts = {"1:a (int):Building:select id, text from b",
                                   "2:b (int):Room:select id, text from r",
                                   "3:c (int):Floor:select id, text from f"};
    const QList<bool> all = {true, true, true};
    QTest::newRow("all three") << fourParts << all
                               << QStringList{"1 - North", "12 - Room A", "Floor 2"}
                               << QStringList{"1:a (int):Building:select id, text from b:1",
                                              "2:b (int):Room:select id, text from r:12",
                                              "3:c (int):Floor:select id, text from f:Floor 2"};
    QTest::newRow("field 1 not in use")
        << fourParts << QList<bool>{false, true, true} << QStringList{"No data", "12", "3"}
        << QStringList{fourParts[0] + ":", fourParts[1] + ":", fourParts[2] + ":"};
    QTest::newRow("field 1 without a selection")
        << fourParts << all << QStringList{"", "12", "3"}
        << QStringList{fourParts[0] + ":", fourParts[1] + ":", fourParts[2] + ":"};
    QTest::newRow("fields 1 and 3, field 2 empty")
        << fourParts << all << QStringList{"1 - North", "", "3 - Top"}
        << QStringList{fourParts[0] + ":1", fourParts[1] + ":", fourParts[2] + ":3"};
    QTest::newRow("field 2 not in use")
        << fourParts << QList<bool>{true, false, true} << QStringList{"1", "12", "3"}
        << QStringList{fourParts[0] + ":1", fourParts[1] + ":", fourParts[2] + ":3"};
    QTest::newRow("parts after part 4 kept, earlier value replaced")
        << QStringList{"1:a:B:v:old::", "2:b:R:w:old:x:y", "0::::old"} << all
        << QStringList{"new", "", "3"} << QStringList{"1:a:B:v:new::", "2:b:R:w::x:y", "0::::3"};
    QTest::newRow("empty and short entries")
        << QStringList{"", "0:", "5"} << all << QStringList{"1", "2", "3"}
        << QStringList{"::::1", "0::::2", "5::::3"};
    QTest::newRow("white space only stores an empty id")
        << fourParts << all << QStringList{"  ", " - x", "3"}
        << QStringList{fourParts[0] + ":", fourParts[1] + ":", fourParts[2] + ":3"};
    QTest::newRow("colons and hostile ids")
        << QStringList{R"(-1:p:Time\: start:select id, text from t)", "0:", "0:"} << all
        << QStringList{"10:30 - morning", "x' or '1'='1", "`; drop table t"}
        << QStringList{R"(-1:p:Time\: start:select id, text from t:10\:30)", "0::::x' or '1'='1",
                       "0::::`; drop table t"};
}

void TestValueLists::chosenValues()
{
    QFETCH(QStringList, entries);
    QFETCH(QList<bool>, inUse);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, stored);

    QStringList mapping;
    for (int i = 0; i < MySQLmatchCount; ++i)
        mapping.append(QStringLiteral("%1:other").arg(i));
    QStringList expected = mapping;
    for (int field = 0; field < 3; ++field) {
        mapping[MatchExtraField1 + field] = entries[field];
        expected[MatchExtraField1 + field] = stored[field];
    }
    storeChosenValues(
        mapping, {{{inUse[0], selected[0]}, {inUse[1], selected[1]}, {inUse[2], selected[2]}}});
    QCOMPARE(mapping, expected);
    // The value chosen reads back whole, ":" included.
    if (inUse[0] && !selected[0].trimmed().isEmpty())
        QCOMPARE(MatchEntry::parse(mapping[MatchExtraField1]).chosenValue(), rowId(selected[0]));
}

QTEST_GUILESS_MAIN(TestValueLists)
#include "tst_value_lists.moc"
