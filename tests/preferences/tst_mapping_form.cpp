#include "DatesAndConnection.h"
#include "MappingForm.h"

#include <QTest>

// The preferences window's logic without a window: a chooser filled from its
// stored entry, the entry it gives back, the whole mapping's round trip, and
// the period and connection values that "OK" takes over.
class TestMappingForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chooserFill_data();
    void chooserFill();
    void chooserEntry_data();
    void chooserEntry();
    void mapping_data();
    void mapping();
    void period_data();
    void period();
    void connection();
};

namespace {

const QStringList twoColumns = {QStringLiteral("id2 (int(11))"),
                                QStringLiteral("title (varchar(80))")};

QStringList startValues()
{
    QStringList mapping;
    applyMatchStartValues(mapping);
    return mapping;
}

} // namespace

void TestMappingForm::chooserFill_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<int>("shownRow");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty row") << "0:" << twoColumns << 0 << "";
    QTest::newRow("column row") << "2:title (varchar(80))" << twoColumns << 2
                                << "title (varchar(80))";
    QTest::newRow("row now holding another column")
        << "2:name (text)" << twoColumns << 2 << "name (text)";
    QTest::newRow("typed name shown again") << "-1:project" << twoColumns << -1 << "project";
    QTest::newRow("typed name, columns not read")
        << "-1:project" << QStringList() << -1 << "project";
    QTest::newRow("row beyond the columns read")
        << "3:amount (int(11))" << twoColumns << -1 << "amount (int(11))";
    QTest::newRow("columns not read")
        << "2:title (varchar(80))" << QStringList() << -1 << "title (varchar(80))";
    QTest::newRow("negative row other than -1") << "-2:x" << twoColumns << -1 << "x";
    QTest::newRow("row with a fraction")
        << "1.9:id2 (int(11))" << twoColumns << 1 << "id2 (int(11))";
    QTest::newRow("unit start value") << "H::" << twoColumns << 0 << "";
    QTest::newRow("no separator") << "garbage" << twoColumns << 0 << "";
    QTest::newRow("empty entry") << "" << twoColumns << 0 << "";
    QTest::newRow("escaped colon in a typed name") << "-1:a\\:b" << twoColumns << -1 << "a:b";
    QTest::newRow("column type with a colon")
        << "1:e (enum('a\\:b'))" << twoColumns << 1 << "e (enum('a:b'))";
}

void TestMappingForm::chooserFill()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, columns);
    QFETCH(int, shownRow);
    QFETCH(QString, text);

    const ColumnChooser chooser = ColumnChooser::fromEntry(MatchEntry::parse(entry), columns);
    QCOMPARE(chooser.rows, QStringList{QString()} + columns);
    QCOMPARE(chooser.shownRow(), shownRow);
    QCOMPARE(chooser.text, text);
}

void TestMappingForm::chooserEntry_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("columns");
    // What the combo box showed right after the fill and what it shows now.
    QTest::addColumn<qint64>("rowAfterFill");
    QTest::addColumn<QString>("textAfterFill");
    QTest::addColumn<qint64>("rowNow");
    QTest::addColumn<QString>("textNow");
    QTest::addColumn<QString>("entry");

    QTest::newRow("untouched column row") << "2:title (varchar(80))" << twoColumns << 2ll
                                          << "title (varchar(80))" << 2ll << "title (varchar(80))"
                                          << "2:title (varchar(80))";
    QTest::newRow("untouched typed name")
        << "-1:project" << twoColumns << -1ll << "project" << -1ll << "project"
        << "-1:project";
    QTest::newRow("untouched row, columns not read")
        << "2:title (varchar(80))" << QStringList() << -1ll << "title (varchar(80))" << -1ll
        << "title (varchar(80))"
        << "2:title (varchar(80))";
    QTest::newRow("untouched row beyond the columns")
        << "5:notes (text)" << twoColumns << -1ll << "notes (text)" << -1ll << "notes (text)"
        << "5:notes (text)";
    QTest::newRow("untouched row whose column changed")
        << "2:name (text)" << twoColumns << -1ll << "name (text)" << -1ll << "name (text)"
        << "2:name (text)";
    QTest::newRow("unit start value") << "H::" << twoColumns << 0ll << "" << 0ll << ""
                                      << "0:";
    QTest::newRow("row chosen where none could show")
        << "5:notes (text)" << twoColumns << -1ll << "notes (text)" << 1ll << "id2 (int(11))"
        << "1:id2 (int(11))";
    QTest::newRow("empty row chosen")
        << "2:title (varchar(80))" << twoColumns << 2ll << "title (varchar(80))" << 0ll << ""
        << "0:";
    QTest::newRow("name typed over a row") << "2:title (varchar(80))" << twoColumns << 2ll
                                           << "title (varchar(80))" << -1ll << " notes "
                                           << "-1: notes ";
    QTest::newRow("typed name with a colon") << "0:" << twoColumns << 0ll << "" << -1ll << "a:b"
                                             << "-1:a\\:b";
}

void TestMappingForm::chooserEntry()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, columns);
    QFETCH(qint64, rowAfterFill);
    QFETCH(QString, textAfterFill);
    QFETCH(qint64, rowNow);
    QFETCH(QString, textNow);
    QFETCH(QString, entry);

    ColumnChooser chooser = ColumnChooser::fromEntry(MatchEntry::parse(stored), columns);
    chooser.take({rowAfterFill, textAfterFill}, {rowNow, textNow});
    QCOMPARE(chooser.entry().text(), entry);
}

void TestMappingForm::mapping_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("written");

    // Each row: entries changed from the start values, and how the written
    // entries differ from the stored ones.
    using Changes = QList<std::pair<int, QString>>;
    const auto row = [](const char *name, const Changes &stored, const Changes &written) {
        QStringList entries = startValues();
        for (const auto &[index, text] : stored)
            entries[index] = text;
        QStringList rewritten = entries;
        for (const auto &[index, text] : written)
            rewritten[index] = text;
        QTest::newRow(name) << entries << rewritten;
    };
    row("start values", {}, {{MatchHoursUnit, "0::"}, {MatchImplicitDecimals, "0"}});
    // Entries without a control keep whatever they hold.
    Changes uncontrolled;
    for (int i : {1, 3, 12, 13, 18, 19, 20})
        uncontrolled.append({i, QStringLiteral("7:kept (int):%1").arg(i)});
    row("every kind of entry",
        uncontrolled +
            Changes{
                {5, "2:title (varchar(80))"},
                {7, "-1:notes"},
                {MatchHoursUnit, "1:id2 (int(11)):Hrs"},
                {MatchImplicitDecimals, "1.0"},
                {MatchExtraField1, "-1:project:  Project  :select id, name as text from p\n:12::"},
                {MatchExtraField2,
                 "0::Time:select date_format(d, '%H\\:%i') as id, x as text from t::"},
                {MatchExtraField3, "9:gone (int):Static:a value::"},
            },
        {
            {MatchImplicitDecimals, "1"},
            {MatchExtraField1, "-1:project:Project:select id, name as text from p"},
            {MatchExtraField2, "0::Time:select date_format(d, '%H\\:%i') as id, x as text from t"},
            {MatchExtraField3, "9:gone (int):Static:a value"},
        });
    row("empty unit, implicit decimals other than 1",
        {{MatchHoursUnit, "2:title (varchar(80)):"}, {MatchImplicitDecimals, "2"}},
        {{MatchImplicitDecimals, "0"}});
    row("unit with a colon, short extra field",
        {{MatchHoursUnit, "0::h\\:m"}, {MatchExtraField1, "0:"}},
        {{MatchImplicitDecimals, "0"}, {MatchExtraField1, "0:::"}});
}

void TestMappingForm::mapping()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, written);

    const MappingForm form = MappingForm::fromEntries(stored, twoColumns);
    QStringList mapping = stored;
    form.writeTo(mapping);
    QCOMPARE(mapping, written);
    QCOMPARE(mapping.size(), MySQLmatchCount);
}

void TestMappingForm::period_data()
{
    QTest::addColumn<int>("selectedRow");
    QTest::addColumn<qint64>("period");

    QTest::newRow("Current month") << 0 << 0ll;
    QTest::newRow("Begin and end in ICS-file") << 4 << 4ll;
    QTest::newRow("none selected") << -1 << 0ll;
}

void TestMappingForm::period()
{
    QFETCH(int, selectedRow);
    QFETCH(qint64, period);
    QCOMPARE(periodOfRow(selectedRow), period);
}

void TestMappingForm::connection()
{
    const MySqlSettings typed = {QStringLiteral("  127.0.0.1 "), QStringLiteral("\t3306\n"),
                                 QStringLiteral(" user "),       QStringLiteral("  pass word "),
                                 QStringLiteral("  db "),        QStringLiteral(" t ")};
    const MySqlSettings stored = {QStringLiteral("127.0.0.1"), QStringLiteral("3306"),
                                  QStringLiteral("user"),      QStringLiteral("  pass word "),
                                  QStringLiteral("db"),        QStringLiteral("t")};
    QCOMPARE(typedConnection(typed), stored);
}

QTEST_APPLESS_MAIN(TestMappingForm)
#include "tst_mapping_form.moc"
