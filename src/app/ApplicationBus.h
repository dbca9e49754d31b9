#pragma once

#include "AppleEvent.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QThread>

// The program on the session bus, as the freedesktop application interface
// (org.freedesktop.Application): the first instance owns the program's bus
// name and receives Open and Activate; a later start hands its documents to it
// instead of running a second time.
//
// The calls are answered in a thread of their own, which only passes each
// request on to the main thread: a later start has its answer at once even
// while the main thread waits on a server, rebuilds a long list or shows a
// window.
class ApplicationBus : public QObject
{
    Q_OBJECT

public:
    explicit ApplicationBus(const QDBusConnection &connection, QObject *parent = nullptr);
    ~ApplicationBus() override;

    enum class Role
    {
        Primary,   // owns the bus name
        Secondary, // another instance owns it
        Alone,     // no bus: the program runs as a single process
    };
    Role start();

    enum class HandOver
    {
        Answered,
        NoOwner,  // the instance that owned the name has gone meanwhile
        NoAnswer, // no answer within the bound: it is stopped or hung
    };
    // Asks the running instance to open `files` (full paths), or only to show
    // itself when there are none.
    HandOver handOver(const QStringList &files);

    static QString serviceName();
    static QString objectPath();

Q_SIGNALS:
    // Each in the main thread's event loop, after the call has been answered.
    // Open: activateRequested, then an "aevt"/"odoc" event whose direct
    // object lists the local files.
    void appleEventReceived(const AppleEvent &event);
    void activateRequested();

private:
    QDBusConnection m_connection;
    QThread m_thread;
    // The object on the bus; it lives in m_thread.
    QObject *m_served;
};

// The documents among the program's arguments (paths or file: URLs) as full paths.
QStringList documentArguments(const QStringList &arguments);
