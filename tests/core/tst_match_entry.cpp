#include "MatchEntry.h"
#include "MySqlSettings.h"

#include <QTest>

// Mapping entries and connection settings: how every reader and writer cuts,
// names and joins them.
class TestMatchEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parts_data();
    void parts();
    void namedParts_data();
    void namedParts();
    void chosenValue_data();
    void chosenValue();
    void noColumn_data();
    void noColumn();
    void extraFieldStartValues_data();
    void extraFieldStartValues();
    void connectionSettings();
};

void TestMatchEntry::parts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("joined"); // text() of the parsed entry

    const auto row = [](const char *name, const QString &text, const QStringList &parts,
                        const QString &joined) {
        QTest::newRow(name) << text << parts << joined;
    };
    row("empty row", "0:", {"0", ""}, "0:");
    row("column", "3:title (varchar(80))", {"3", "title (varchar(80))"}, "3:title (varchar(80))");
    row("unit start value", "H::", {"H", "", ""}, "H::");
    row("extra field after a restart", "2:col:desc:select id, text from t::",
        {"2", "col", "desc", "select id, text from t", "", ""},
        "2:col:desc:select id, text from t::");
    row("empty entry", "", {""}, "");
    row("colon inside a part", R"(-1:p:Time\: start:select date_format(d, '%H\:%i') from t)",
        {"-1", "p", "Time: start", "select date_format(d, '%H:%i') from t"},
        R"(-1:p:Time\: start:select date_format(d, '%H\:%i') from t)");
    row("escaped backslash", R"(0:a\\b)", {"0", R"(a\b)"}, R"(0:a\\b)");
    row("backslash before a colon of its own", R"(0:a\\:b)", {"0", R"(a\)", "b"}, R"(0:a\\:b)");
    row("other backslash reads as itself", R"(0:a\b\)", {"0", R"(a\b\)"}, R"(0:a\\b\\)");
}

void TestMatchEntry::parts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    QFETCH(QString, joined);
    const MatchEntry entry = MatchEntry::parse(text);
    QCOMPARE(entry.parts(), parts);
    QCOMPARE(entry.text(), joined);
    QCOMPARE(MatchEntry::parse(entry.text()).parts(), parts);
}

void TestMatchEntry::namedParts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("row");
    QTest::addColumn<bool>("mapped");
    QTest::addColumn<QString>("columnName");
    QTest::addColumn<QString>("third"); // unit or description
    QTest::addColumn<QString>("data");

    QTest::newRow("chosen column") << "3:title (varchar(80))" << qint64(3) << true << "title"
                                   << ""
                                   << "";
    QTest::newRow("typed name") << "-1:notes" << qint64(-1) << false << "notes"
                                << ""
                                << "";
    QTest::newRow("unit") << "4:unit (varchar(8)):Hrs" << qint64(4) << true << "unit"
                          << "Hrs"
                          << "";
    QTest::newRow("unit start value") << "H::" << qint64(0) << false << ""
                                      << ""
                                      << "";
    QTest::newRow("fraction is cut for the row, counts for the mapping")
        << "0.5:x" << qint64(0) << true << "x"
        << ""
        << "";
    QTest::newRow("extra field") << "0::Project: name:select id, text from p" << qint64(0) << false
                                 << ""
                                 << "Project"
                                 << " name";
    QTest::newRow("blank before the name") << "2: title (text)" << qint64(2) << true << ""
                                           << ""
                                           << "";
    QTest::newRow("short entry") << "7" << qint64(7) << true << ""
                                 << ""
                                 << "";
}

void TestMatchEntry::namedParts()
{
    QFETCH(QString, text);
    const MatchEntry entry = MatchEntry::parse(text);
    QTEST(entry.row(), "row");
    QTEST(entry.isMapped(), "mapped");
    QTEST(entry.columnName(), "columnName");
    QTEST(entry.unit(), "third");
    QCOMPARE(entry.description(), entry.unit());
    QTEST(entry.data(), "data");
}

void TestMatchEntry::chosenValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("four parts gain a fifth") << "0:::"
                                             << "12"
                                             << "0::::12";
    QTest::newRow("parts after part 4 stay") << "2:col:desc:select::"
                                             << "7"
                                             << "2:col:desc:select:7:";
    QTest::newRow("earlier value replaced") << "1:c:d:x:old:tail"
                                            << "new"
                                            << "1:c:d:x:new:tail";
    QTest::newRow("emptied") << "1:c:d:x:old"
                             << ""
                             << "1:c:d:x:";
    QTest::newRow("empty entry gets five empty parts") << ""
                                                       << ""
                                                       << "::::";
    QTest::newRow("value with a colon stays whole") << "1:c:d:x"
                                                    << "a:b"
                                                    << R"(1:c:d:x:a\:b)";
}

void TestMatchEntry::chosenValue()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    MatchEntry entry = MatchEntry::parse(text);
    entry.setChosenValue(value);
    QTEST(entry.text(), "expected");
    QCOMPARE(entry.hasChosenValue(), !value.isEmpty());
    QCOMPARE(MatchEntry::parse(entry.text()).chosenValue(), value);
}

void TestMatchEntry::noColumn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("noColumn");
    QTest::newRow("start value") << "0:::" << true;
    QTest::newRow("empty row with a field") << "0::Room:select id, text from r" << true;
    QTest::newRow("typed nothing") << "-1::Room:x" << true;
    QTest::newRow("typed name") << "-1:project:Project:x" << false;
    QTest::newRow("chosen column") << "1:c::" << false;
    QTest::newRow("damaged") << "" << false;
}

void TestMatchEntry::noColumn()
{
    QFETCH(QString, text);
    QTEST(MatchEntry::hasNoColumn(text), "noColumn");
}

void TestMatchEntry::extraFieldStartValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("repaired");
    QTest::addColumn<QStringList>("parts"); // of the repaired entry

    QTest::newRow("start value") << "0:"
                                 << "0:::" << QStringList{"0", "", "", ""};
    QTest::newRow("ends in ::") << "1:c::"
                                << "1:c::" << QStringList{"1", "c", "", ""};
    QTest::newRow("four parts") << "2:c:d:v"
                                << "2:c:d:v::" << QStringList{"2", "c", "d", "v", "", ""};
    QTest::newRow("a lone backslash at the end")
        << R"(2:c:d:C\dir\)"
        << R"(2:c:d:C\dir\\::)" << QStringList{"2", "c", "d", R"(C\dir\)", "", ""};
    QTest::newRow("an escaped one and a lone one")
        << R"(2:c:d:v\\\)"
        << R"(2:c:d:v\\\\::)" << QStringList{"2", "c", "d", R"(v\\)", "", ""};
    QTest::newRow("an escaped backslash at the end")
        << R"(2:c:d:v\\)"
        << R"(2:c:d:v\\::)" << QStringList{"2", "c", "d", R"(v\)", "", ""};
}

void TestMatchEntry::extraFieldStartValues()
{
    QFETCH(QString, stored);
    QFETCH(QString, repaired);
    QFETCH(QStringList, parts);
    QStringList mapping(MySQLmatchCount, QStringLiteral("0:"));
    for (int i = MatchExtraField1; i <= MatchExtraField3; ++i)
        mapping[i] = stored;
    applyMatchStartValues(mapping);
    for (int i = MatchExtraField1; i <= MatchExtraField3; ++i) {
        QCOMPARE(mapping[i], repaired);
        QCOMPARE(MatchEntry::parse(mapping[i]).parts(), parts);
        // The parts that were there keep their meaning.
        QCOMPARE(
            MatchEntry::parse(mapping[i]).parts().mid(0, MatchEntry::parse(stored).parts().size()),
            MatchEntry::parse(stored).parts());
    }
}

void TestMatchEntry::connectionSettings()
{
    const MySqlSettings settings =
        MySqlSettings::fromTexts({"db.example", "3306.9", "ann", " pw ", "cal", "events"});
    QCOMPARE(settings.server, QStringLiteral("db.example"));
    QCOMPARE(settings.password, QStringLiteral(" pw "));
    QCOMPARE(settings.table, QStringLiteral("events"));
    QCOMPARE(settings.portNumber(), 3306);
    QCOMPARE(settings.toTexts(),
             QStringList({"db.example", "3306.9", "ann", " pw ", "cal", "events"}));

    QCOMPARE(MySqlSettings::fromTexts({"h"}).toTexts(), QStringList({"h", "", "", "", "", ""}));
    for (const auto &[port, number] :
         {std::pair{"abc", 0}, {"-1", -1}, {"", 0}, {" 70000", 70000}}) {
        MySqlSettings typed;
        typed.port = QString::fromLatin1(port);
        QCOMPARE(typed.portNumber(), number);
    }
}

QTEST_GUILESS_MAIN(TestMatchEntry)
#include "tst_match_entry.moc"
