#include "MySqlExportFailure.h"

#include "MySqlConnection.h"

namespace {

// What the table keeps of a failed export.
enum class Kept
{
    Rows,           // the rows inserted before the failure (none when there were none)
    None,           // no row: the server undid the transaction
    RowsAndUnknown, // the rows inserted, and maybe the one on its way when the connection was lost
    Unknown,        // not known
    UnknownCommit,  // not known: the connection was lost during the commit
};

Kept kept(const MySqlExportFailure &failure)
{
    // What the table keeps once the server has undone the transaction.
    const Kept undone = failure.transactions == Transactions::Yes  ? Kept::None
                        : failure.transactions == Transactions::No ? Kept::Rows
                                                                   : Kept::Unknown;
    switch (failure.after) {
    case AfterFailure::Lost:
        // Lost before the commit, which never came: the server undoes the
        // transaction; a table without one keeps what reached it.
        if (failure.transactions == Transactions::No)
            return failure.step == ExportStep::Row ? Kept::RowsAndUnknown : Kept::Rows;
        return failure.inserted == 0 && failure.step == ExportStep::Start ? Kept::None : undone;
    case AfterFailure::Undone:
    case AfterFailure::CommitRefused:
        return undone;
    case AfterFailure::Committed:
        return Kept::Rows;
    case AfterFailure::CommitLost:
        // Lost on its way, what the commit did is not known.
        return failure.transactions == Transactions::No ? undone : Kept::UnknownCommit;
    }
    return Kept::Unknown;
}

// The list's first n rows with a verb: "Row 1 stays", "Rows 1 to 3 stay".
QString firstRows(int n, const QString &one, const QString &more)
{
    return n == 1 ? QStringLiteral("Row 1 ") + one : QStringLiteral("Rows 1 to %1 ").arg(n) + more;
}

} // namespace

QString failedExportMessage(const MySqlExportFailure &failure)
{
    QString text = failure.error;
    if (!text.endsWith(u'.'))
        text += u'.';
    if (failure.step != ExportStep::Commit)
        text +=
            QStringLiteral(" The export stopped at row %1 of the list.").arg(failure.inserted + 1);
    text += u' ';
    const int inserted = failure.inserted;
    const QString check = QStringLiteral(" Please check the table before exporting again.");
    Kept what = kept(failure);
    if (inserted == 0 && (what == Kept::Rows || what == Kept::UnknownCommit))
        what = Kept::None;
    switch (what) {
    case Kept::Rows:
        text += firstRows(inserted, QStringLiteral("stays"), QStringLiteral("stay")) +
                QStringLiteral(" in the table.");
        break;
    case Kept::None:
        text += QStringLiteral("No row was kept.");
        break;
    case Kept::RowsAndUnknown:
        if (inserted > 0)
            text += firstRows(inserted, QStringLiteral("stays"), QStringLiteral("stay")) +
                    QStringLiteral(" in the table; whether row %1 was stored is not known.")
                        .arg(inserted + 1) +
                    check;
        else
            text += QStringLiteral("Whether row 1 was stored is not known.") + check;
        break;
    case Kept::Unknown:
        text += QStringLiteral("What stays in the table is not known.") + check;
        break;
    case Kept::UnknownCommit:
        text += QStringLiteral("The connection was lost during the commit: whether ") +
                firstRows(inserted, QStringLiteral("is"), QStringLiteral("are")).toLower() +
                QStringLiteral(" in the table is not known.") + check;
        break;
    }
    return exportError(2, text);
}
