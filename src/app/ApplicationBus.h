#pragma once

#include "AppleEvent.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// The program on the session bus, as the freedesktop application interface
// (org.freedesktop.Application): the first instance owns the program's bus
// name and receives Open and Activate; a later start hands its documents to it
// instead of running a second time.
class ApplicationBus : public QObject
{
    Q_OBJECT

public:
    explicit ApplicationBus(const QDBusConnection &connection, QObject *parent = nullptr);

    enum class Role
    {
        Primary,   // owns the bus name
        Secondary, // another instance owns it
        Alone,     // no bus: the program runs as a single process
    };
    Role start();

    // Asks the running instance to open `files` (full paths), or only to show
    // itself when there are none. True when it answered.
    bool handOver(const QStringList &files);

    static QString serviceName();
    static QString objectPath();

Q_SIGNALS:
    // Each from the event loop, after the call has been answered.
    // Open: activateRequested, then an "aevt"/"odoc" event whose direct
    // object lists the local files.
    void appleEventReceived(const AppleEvent &event);
    void activateRequested();

private:
    QDBusConnection m_connection;
};

// The documents among the program's arguments (paths or file: URLs) as full paths.
QStringList documentArguments(const QStringList &arguments);
