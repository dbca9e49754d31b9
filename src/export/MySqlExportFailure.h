#pragma once

#include <QString>

// Whether the table's storage engine has transactions: what stays after a
// failure depends on it.
enum class Transactions
{
    Yes,
    No,
    Unknown, // no answer, or a view
};

// The step at which an export failed.
enum class ExportStep
{
    Start,  // starting the transaction or preparing the insert: no row was sent
    Row,    // the insert of the row after the ones inserted
    Commit, // the commit after the last row
};

// What the export found out after the failure.
enum class AfterFailure
{
    Lost,          // the connection no longer answered, before any commit
    Undone,        // the server undid the whole transaction with the failing insert
    Committed,     // the rows before the failing one were committed
    CommitRefused, // a commit failed, and the server still answers
    CommitLost,    // a commit failed, and the connection no longer answers
};

// A failed export as far as the program can tell. A failed commit after the
// last row is followed by CommitRefused or CommitLost.
struct MySqlExportFailure
{
    Transactions transactions = Transactions::Unknown;
    ExportStep step = ExportStep::Start;
    int inserted = 0; // the rows inserted before the failure
    QString error;    // the client's or server's message for the failed step
    AfterFailure after = AfterFailure::Lost;
};

// The message of a failed export: the error, the list row at which the export
// stopped (none after a failed commit) and what the table keeps, as far as
// that is known, with the advice to check the table where it is not.
QString failedExportMessage(const MySqlExportFailure &failure);
