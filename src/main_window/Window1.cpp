#include "Window1.h"

Window1::Window1()
{
    setWindowTitle(QStringLiteral("Untitled"));
    resize(873, 561);
}

void Window1::Event_Open() {}
