#include "ExportCsv.h"

#include "AppContext.h"
#include "CsvExport.h"
#include "Cursor.h"
#include "FileDialog.h"

void exportListToCsv(AppContext &app, const QAbstractItemModel &list, const CellPieces &cells,
                     QWidget *parent)
{
    Cursor::showArrow();
    FileDialog dialog(parent, QStringLiteral("Export to CSV"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(suggestedCsvName(Date::now(), app.file));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;

    // Off the screen before a long write, so that it does not look like a hang.
    dialog.clearAway();
    Cursor::showWait();
    // The list as displayed: its rows in their sorted order, its cells' texts.
    const QString error = writeCsvFile(list, cells, dialog.selectedFiles().constFirst());
    app.showMessage(error.isEmpty() ? QStringLiteral("Export to CSV successful!") : error);
}
