#include "App.h"
#include "CsvExport.h"
#include "Cursor.h"
#include "FileDialog.h"
#include "Window1.h"

void App::ExportDataCSV()
{
    Cursor::showArrow();
    Window1 *window = Window1::instance();

    FileDialog dialog(window, QStringLiteral("Export to CSV"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(suggestedCsvName(Date::now(), file));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;

    Cursor::showWait();
    // The list as displayed: its rows in their sorted order, its cells' texts.
    const QString error =
        writeCsvFile(*window->Listbox1->model(), dialog.selectedFiles().constFirst());
    showMessage(error.isEmpty() ? QStringLiteral("Export to CSV successful!") : error);
}
