#include "FileDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString desktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

} // namespace

FileDialog::FileDialog(QWidget *parent, const QString &title)
    : QFileDialog(parent, title, desktopFolder())
{
    setOption(QFileDialog::DontUseNativeDialog);
    setWindowModality(Qt::WindowModal);
}

void FileDialog::clearAway()
{
    hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (QWidget *below = parentWidget())
        below->window()->repaint();
}
