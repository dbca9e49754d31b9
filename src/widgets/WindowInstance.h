#pragma once

#include <QHideEvent>
#include <QPointer>

// One instance per window class: `instance()` returns the open window or
// creates one, whose open handler has run when it returns; a window that has
// closed is gone, so the next use creates a new one. While the open handler
// runs the new window already is the instance, so code that reaches the class
// from inside it gets this window.
//
// Usage: class wAbout : public WindowInstance<wAbout, QDialog> { ... void Event_Open(); };
template <class Window, class Base> class WindowInstance : public Base
{
public:
    static Window *instance()
    {
        if (!s_instance) {
            auto *window = new Window;
            window->setAttribute(Qt::WA_DeleteOnClose);
            s_instance = window;
            window->Event_Open();
        }
        return s_instance;
    }

    // The open window, or null; creates nothing.
    static Window *existing() { return s_instance; }

protected:
    using Base::Base;

    void hideEvent(QHideEvent *event) override
    {
        // Closing hides the window (a dialog's done() closes without a close
        // event); minimising sends a spontaneous hide and keeps it.
        if (!event->spontaneous() && s_instance == this)
            s_instance = nullptr;
        Base::hideEvent(event);
    }

private:
    static inline QPointer<Window> s_instance;
};
