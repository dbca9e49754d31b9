#pragma once

#include "WindowInstance.h"

#include <QDialog>

// The preferences window.
class wPrefs : public WindowInstance<wPrefs, QDialog>
{
    Q_OBJECT

public:
    wPrefs();
    void Event_Open() {}
};
