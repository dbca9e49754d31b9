#include "App.h"
#include "CsvExport.h"
#include "Cursor.h"
#include "Window1.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString desktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

} // namespace

void App::ExportDataCSV()
{
    Cursor::showArrow();
    Window1 *window = Window1::instance();

    QFileDialog dialog(window, QStringLiteral("Export to CSV"), desktopFolder());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.selectFile(suggestedCsvName(Date::now(), file));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;

    Cursor::showWait();
    // The list as displayed: its rows in their sorted order, its cells' texts.
    const QString error =
        writeCsvFile(*window->Listbox1->model(), dialog.selectedFiles().constFirst());
    showMessage(error.isEmpty() ? QStringLiteral("Export to CSV successful!") : error);
}
