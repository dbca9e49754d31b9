#include "App.h"
#include "CsvExport.h"
#include "Cursor.h"
#include "Window1.h"

#include <QAbstractItemView>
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
    const auto *list = window->findChild<QAbstractItemView *>(QStringLiteral("Listbox1"));
    if (!list || !list->model())
        return;

    QFileDialog dialog(window, QStringLiteral("Export to CSV"), desktopFolder());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.selectFile(suggestedCsvName(Date::now(), file));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;

    Cursor::showWait();
    const QString error = writeCsvFile(*list->model(), dialog.selectedFiles().constFirst());
    showMessage(error.isEmpty() ? QStringLiteral("Export to CSV successful!") : error);
}
