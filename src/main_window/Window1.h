#pragma once

#include "WindowInstance.h"

#include <QMainWindow>

// The main window: the event list of the current calendar file.
class Window1 : public WindowInstance<Window1, QMainWindow>
{
    Q_OBJECT

public:
    Window1();
    void Event_Open();
};
