#include "Cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace Cursor {

void showWait()
{
    showArrow();
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void showArrow()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace Cursor
