#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

// Calls `watch` with every event that reaches `target` while it lives.
class EventWatch : public QObject
{
public:
    EventWatch(QObject *target, std::function<void(QEvent *)> watch) : m_watch(std::move(watch))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_watch(event);
        return false;
    }

private:
    std::function<void(QEvent *)> m_watch;
};
