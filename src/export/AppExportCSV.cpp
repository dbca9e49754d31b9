#include "App.h"
#include "CsvExport.h"
#include "Cursor.h"
#include "Window1.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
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
    // Written beside the chosen file and renamed over it only when complete,
    // so a failure leaves a file of that name as it was.
    QSaveFile csv(dialog.selectedFiles().constFirst());
    QString error;
    if (!csv.open(QIODevice::WriteOnly))
        error = csv.errorString();
    else if (error = writeCsv(*list->model(), csv); error.isEmpty() && !csv.commit())
        error = csv.errorString();
    if (error.isEmpty())
        showMessage(QStringLiteral("Export to CSV successful!"));
    else if (error.trimmed().isEmpty())
        showMessage(QStringLiteral(
            "Unable create the CSV in this folder. The cause may be the 'write' permission?"));
    else
        showMessage(error);
}
