#pragma once

#include "AppleEvent.h"

#include <QDBusConnection>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <functional>
#include <vector>

// The program on the session bus, as the freedesktop application interface
// (org.freedesktop.Application): the first instance owns the program's bus
// name and receives Open and Activate; a later start hands its documents to it
// instead of running a second time.
//
// The calls are answered in a thread of their own, which only keeps each
// request for the main thread: a later start has its answer at once even
// while the main thread waits on a server, rebuilds a long list or shows a
// window. What is answered before the application takes the requests, while
// the name is being taken, is kept for it.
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
    enum class Taking
    {
        AtOnce,
        // Waits, up to the hand-over's bound, until an owner that is going
        // has let go of the name or another start has taken it.
        AfterOwner,
    };
    Role start(Taking taking = Taking::AtOnce);
    // How long AfterOwner waits at most; tests that tell the end of the wait
    // from its bound give a longer one.
    void setNameWaitMs(int ms) { m_nameWaitMs = ms; }

    enum class HandOver
    {
        Answered,
        NoOwner,  // the instance that owned the name has gone, or is going
        NoAnswer, // no answer within the bound: it is stopped
    };
    // Asks the running instance to open `documents` (see documentArguments),
    // or only to show itself when there are none.
    HandOver handOver(const QList<QUrl> &documents);

    // From now on the requests go out as the signals below, first those
    // answered and kept so far.
    void passRequests();

    // Takes no call any more: each one is answered as by a program that
    // quits, so that a later start waits for the name. Refused (false, and
    // nothing changes) while an answered request has not gone out yet.
    bool close();
    // Takes no call any more and lets go of the name: a start that waits for
    // it runs as the program then.
    void release();

    static QString serviceName();
    static QString objectPath();

Q_SIGNALS:
    // Each in the main thread's event loop, after the call has been answered.
    // Open: activateRequested, then for each file an "aevt"/"odoc" event
    // whose direct object lists that one file, or fileElsewhereRefused for a
    // file of another machine, in the order given; an "odoc" event without a
    // direct object when it names no file here.
    void appleEventReceived(const AppleEvent &event);
    void activateRequested();
    void fileElsewhereRefused(const QUrl &url);

private:
    friend class ApplicationAdaptor;
    // In the bus's thread: keeps the requests of one call for the main
    // thread, all or none; false once the bus is closed.
    bool keep(std::vector<std::function<void()>> emitRequests);
    // In the main thread: the kept requests go out, once they may.
    void passKept();
    Role takeName();
    Role takeNameAfterOwner();

    QDBusConnection m_connection;
    QThread m_thread;
    // The object on the bus; it lives in m_thread.
    QObject *m_served;
    // Shared by the two threads: no call is taken once the bus is closed, and
    // it closes only while no answered request is kept.
    QMutex m_door;
    bool m_closed = false;
    std::vector<std::function<void()>> m_kept;
    // Main thread only.
    bool m_passing = false;
    int m_nameWaitMs;
};

// The documents among the program's arguments, paths or file: URLs (of any
// letter case), as file: URLs: relative ones are taken in the current folder,
// and a URL of another machine stays as it is.
QList<QUrl> documentArguments(const QStringList &arguments);
// Whether `url` is a file: URL whose host is neither none nor "localhost":
// a file of another machine, which the program refuses.
bool namesAnotherMachine(const QUrl &url);
// The path of a file: URL, whose host "localhost" names this machine as no
// host does.
QString localFile(const QUrl &url);
