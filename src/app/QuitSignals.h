#pragma once

class QCoreApplication;

// SIGTERM (the end of a session), SIGINT (Ctrl+C in a terminal) and SIGHUP
// (the terminal gone) quit the program as the File menu's Quit does: the
// settings saved, the bus name let go, status 0. The handler only writes to a
// pipe, which is all that a signal handler may safely do; the event loop that
// runs then, also one that a window or a wait runs, reads it and quits.
namespace QuitSignals {

// Catches the signals from now on, first thing in the program, so that none
// ends it before it can quit. A signal that the program was started with
// ignored (nohup, a background job of a shell) stays ignored. One that the
// program raises itself is ignored: GIO raises SIGTERM when a library's
// connection loses the session bus, and the program goes on without the bus,
// as one started without it does.
void catchSignals();

// From now on each caught signal, also one caught before, quits `application`
// from its event loops; once the settings have been read.
void quitOnSignals(QCoreApplication &application);

} // namespace QuitSignals
