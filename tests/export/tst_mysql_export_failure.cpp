/*
 * Checks the text that failedExportMessage builds for a failed MySQL export from five facts:
 * whether the table keeps transactions, the step that failed, how many rows went in before it, the
 * server's error and how the failure ended. message_data lists one row per case, grouped by how
 * the export ended, and message passes each row's five values in that order and compares the
 * result with the expected text after a fixed prefix. The expected texts set the rules: the
 * stopping row is the inserted count plus one, and any unsure outcome ends with a request to check
 * the table.
 */
#include "MySqlExportFailure.h"

#include <QTest>

// QTest::addColumn and QFETCH can carry these enum types only once they are declared as metatypes.
Q_DECLARE_METATYPE(Transactions)
Q_DECLARE_METATYPE(ExportStep)
Q_DECLARE_METATYPE(AfterFailure)

// What a failed export says stays in the table, for each way it can end.
// Whether the real server ends each way is for the tests on a server.
class TestMySqlExportFailure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void message_data();
    void message();
};

void TestMySqlExportFailure::message_data()
{
    QTest::addColumn<Transactions>("transactions");
    QTest::addColumn<ExportStep>("step");
    // Rows sent before the failing one; the message names row inserted + 1, so 1000 gives "stopped
    // at row 1001".
    QTest::addColumn<int>("inserted");
    QTest::addColumn<QString>("error");
    QTest::addColumn<AfterFailure>("after");
    QTest::addColumn<QString>("message"); // after "Export to MySQL error (2): "

    const auto yes = Transactions::Yes;
    const auto no = Transactions::No;
    const auto unknown = Transactions::Unknown;
    const auto start = ExportStep::Start;
    const auto row = ExportStep::Row;
    const auto commit = ExportStep::Commit;
    const QString tooLong = QStringLiteral("Data too long for column 'ti`tle' at row 1");
    const QString lockWait =
        QStringLiteral("Lock wait timeout exceeded; try restarting transaction");
    const QString lost = QStringLiteral("Lost connection to server during query");
    const QString check = QStringLiteral(" Please check the table before exporting again.");
    // Each engine is paired with the text used in row names; engines.first(2) takes only yes and
    // no, leaving out the unknown engine.
    const QList<std::pair<Transactions, const char *>> engines = {
        {yes, "table with transactions"},
        {no, "table without transactions"},
        {unknown, "engine not known"}};

    // The server refused a row; the rows before it were committed.
    for (const auto &[engine, name] : engines.first(2))
        QTest::addRow("row refused, %s", name)
            << engine << row << 1000 << tooLong << AfterFailure::Committed
            << tooLong + ". The export stopped at row 1001 of the list. Rows 1 to 1000 stay in "
                         "the table.";
    // With one row in, the text uses the singular "Row 1" rather than a range.
    QTest::newRow("the second row refused")
        << yes << row << 1 << tooLong << AfterFailure::Committed
        << tooLong + ". The export stopped at row 2 of the list. Row 1 stays in the table.";
    // Nothing inserted gives "No row was kept." in place of a range.
    QTest::newRow("the first row refused")
        << no << row << 0 << tooLong << AfterFailure::Committed
        << tooLong + ". The export stopped at row 1 of the list. No row was kept.";
    // An error that already ends in a full stop gets no second one.
    QTest::newRow("a message that ends with a full stop")
        << yes << row << 4 << "Out of range." << AfterFailure::Committed
        << "Out of range. The export stopped at row 5 of the list. Rows 1 to 4 stay in the table.";

    // The server undid the whole transaction with the failing row.
    QTest::newRow("undone, table with transactions")
        << yes << row << 2 << lockWait << AfterFailure::Undone
        << lockWait + ". The export stopped at row 3 of the list. No row was kept.";
    // Without transactions the undo reaches only the failing row, so the earlier rows stay, while
    // with transactions none do.
    QTest::newRow("undone, table without transactions")
        << no << row << 2 << lockWait << AfterFailure::Undone
        << lockWait + ". The export stopped at row 3 of the list. Rows 1 to 2 stay in the table.";
    // With an unknown engine nothing can be said about the rows, so the check sentence follows.
    QTest::newRow("undone, engine not known")
        << unknown << row << 2 << lockWait << AfterFailure::Undone
        << lockWait +
               ". The export stopped at row 3 of the list. What stays in the table is "
               "not known." +
               check;

    // The connection was lost with a row on its way.
    QTest::newRow("lost at a row, table with transactions")
        << yes << row << 1499 << lost << AfterFailure::Lost
        << lost + ". The export stopped at row 1500 of the list. No row was kept.";
    // Lost at a row without transactions: the earlier rows stay, but the row on its way may or may
    // not have been stored.
    QTest::newRow("lost at a row, table without transactions")
        << no << row << 1499 << lost << AfterFailure::Lost
        << lost +
               ". The export stopped at row 1500 of the list. Rows 1 to 1499 stay in the "
               "table; whether row 1500 was stored is not known." +
               check;
    // With no earlier rows only the sentence about the uncertain row remains.
    QTest::newRow("lost at the first row, table without transactions")
        << no << row << 0 << lost << AfterFailure::Lost
        << lost +
               ". The export stopped at row 1 of the list. Whether row 1 was stored is not "
               "known." +
               check;
    // Even with 500 rows in, an unknown engine gives no count.
    QTest::newRow("lost at a row, engine not known (a view)")
        << unknown << row << 500 << lost << AfterFailure::Lost
        << lost +
               ". The export stopped at row 501 of the list. What stays in the table is not "
               "known." +
               check;
    QTest::newRow("lost at the first row, engine not known")
        << unknown << row << 0 << lost << AfterFailure::Lost
        << lost +
               ". The export stopped at row 1 of the list. What stays in the table is not "
               "known." +
               check;

    // No row was ever sent: starting the transaction or preparing the insert failed.
    for (const auto &[engine, name] : engines) {
        // At the Start step no row was sent, so every engine gets the same "No row was kept", both
        // when lost and when refused.
        QTest::addRow("lost before the first row, %s", name)
            << engine << start << 0 << lost << AfterFailure::Lost
            << lost + ". The export stopped at row 1 of the list. No row was kept.";
        QTest::addRow("insert refused when prepared, %s", name)
            << engine << start << 0 << "Unknown column 'x' in 'field list'"
            << AfterFailure::Committed
            << "Unknown column 'x' in 'field list'. The export stopped at row 1 of the list. No "
               "row was kept.";
    }

    // The commit after the last row failed.
    QTest::newRow("commit lost, table with transactions")
        << yes << commit << 3 << lost << AfterFailure::CommitLost
        << lost +
               ". The connection was lost during the commit: whether rows 1 to 3 are in the "
               "table is not known." +
               check;
    // The commit sentence also switches to the singular for a single row.
    QTest::newRow("commit of one row lost")
        << yes << commit << 1 << lost << AfterFailure::CommitLost
        << lost +
               ". The connection was lost during the commit: whether row 1 is in the table "
               "is not known." +
               check;
    QTest::newRow("commit lost, engine not known")
        << unknown << commit << 3 << lost << AfterFailure::CommitLost
        << lost +
               ". The connection was lost during the commit: whether rows 1 to 3 are in the "
               "table is not known." +
               check;
    // Without transactions each row was kept as it came, so a lost commit changes nothing and
    // needs no check.
    QTest::newRow("commit lost, table without transactions, each row kept as it came")
        << no << commit << 3 << lost << AfterFailure::CommitLost
        << lost + ". Rows 1 to 3 stay in the table.";
    // A refused commit at the Commit step names no stopping row; with transactions it keeps
    // nothing.
    QTest::newRow("commit refused, table with transactions")
        << yes << commit << 3 << "Deadlock found" << AfterFailure::CommitRefused
        << "Deadlock found. No row was kept.";
    QTest::newRow("commit refused, table without transactions")
        << no << commit << 3 << "Deadlock found" << AfterFailure::CommitRefused
        << "Deadlock found. Rows 1 to 3 stay in the table.";
    // The unknown engine gets the not-known sentence and the check, with no stopping row.
    QTest::newRow("commit refused, engine not known")
        << unknown << commit << 3 << "Deadlock found" << AfterFailure::CommitRefused
        << "Deadlock found. What stays in the table is not known." + check;

    // A row failed, and so did the commit of the rows before it.
    QTest::newRow("row refused, then the commit lost")
        << yes << row << 5 << tooLong << AfterFailure::CommitLost
        << tooLong +
               ". The export stopped at row 6 of the list. The connection was lost during "
               "the commit: whether rows 1 to 5 are in the table is not known." +
               check;
    // With no rows before the failure there was nothing to commit, so the lost commit adds
    // nothing.
    QTest::newRow("first row refused, then the commit lost")
        << yes << row << 0 << tooLong << AfterFailure::CommitLost
        << tooLong + ". The export stopped at row 1 of the list. No row was kept.";
    // Without transactions the rows were already kept, so the lost commit is not mentioned.
    QTest::newRow("row refused, then the commit lost, table without transactions")
        << no << row << 5 << tooLong << AfterFailure::CommitLost
        << tooLong + ". The export stopped at row 6 of the list. Rows 1 to 5 stay in the table.";
    // A refused commit after a refused row leaves nothing, as the undone transaction held every
    // earlier row.
    QTest::newRow("row refused, then the commit refused")
        << yes << row << 5 << tooLong << AfterFailure::CommitRefused
        << tooLong + ". The export stopped at row 6 of the list. No row was kept.";
}

void TestMySqlExportFailure::message()
{
    QFETCH(Transactions, transactions);
    QFETCH(ExportStep, step);
    QFETCH(int, inserted);
    QFETCH(QString, error);
    QFETCH(AfterFailure, after);
    QFETCH(QString, message);
    // The braced list builds the argument in field order; every case expects the same "(2)"
    // prefix.
    QCOMPARE(failedExportMessage({transactions, step, inserted, error, after}),
             QStringLiteral("Export to MySQL error (2): ") + message);
}

// Runs the test without a GUI application; the .moc include is needed because the Q_OBJECT class
// is defined in this source file.
QTEST_GUILESS_MAIN(TestMySqlExportFailure)
#include "tst_mysql_export_failure.moc"
