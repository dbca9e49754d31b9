#include "Window1.h"

#include "MenuBar1.h"

Window1::Window1() {
  MenuBar1::instance()->newMenuBar(this);
  setWindowTitle(QStringLiteral("Untitled"));
  resize(873, 561);
}

void Window1::Event_Open() {}
