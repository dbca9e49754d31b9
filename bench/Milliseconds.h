#pragma once

#include <QElapsedTimer>

// How long `work` takes, in milliseconds.
template <typename Work> double milliseconds(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}
