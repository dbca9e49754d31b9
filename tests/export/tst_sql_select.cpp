#include "SqlSelect.h"

#include <QTest>

// Which extra-field data counts as a select, and which Test buttons show when
// the preferences fill the window.
class TestSqlSelect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void select_data();
    void select();
};

void TestSqlSelect::select_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("prefix");
    const auto row = [](const char *name, const char *data, bool select, bool prefix) {
        QTest::newRow(name) << QString::fromUtf8(data) << select << prefix;
    };
    row("15 characters", "select * from t", true, true);
    row("14 characters", "select *from t", false, true);
    row("13 characters with the prefix and from", "select from t", false, true);
    row("capitals", "SELECT id, text FROM t", true, true);
    row("from in mixed letter case", "select id, text fROm t", true, true);
    row("capital word, small from", "Select id, text from rooms", true, true);
    row("no from", "select 1", false, true);
    row("leading blank", " select * from t", false, false);
    row("line end after the word", "select\nid, text from t", false, false);
    row("tab after the word", "select\tid, text from t", false, false);
    row("selected", "selected id from t", false, false);
    row("bare word", "select", false, false);
    row("static value", "Room 4 - first floor", false, false);
    row("empty", "", false, false);
    row("placeholder", "select id, text from r where b = '%F1%'", true, true);
}

void TestSqlSelect::select()
{
    QFETCH(QString, data);
    QTEST(isSqlSelect(data), "select");
    QTEST(hasSelectPrefix(data), "prefix");
}

QTEST_GUILESS_MAIN(TestSqlSelect)
#include "tst_sql_select.moc"
