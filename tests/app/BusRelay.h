#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Passes one client's connection to a session bus through, byte for byte, in
// a thread of its own, and holds back one way of it from a known step on: a
// test acts while the client waits for the bus, and the client's next
// steps then meet what the test did.
class BusRelay
{
public:
    enum class Way
    {
        None,
        ToClient, // what the bus sends, answers among it
        ToBus,    // what the client sends
    };

    // Relays to the bus at `busAddress` ("unix:path=..."); listens in `dir`.
    BusRelay(const QString &busAddress, const QString &dir);
    ~BusRelay();
    BusRelay(const BusRelay &) = delete;
    BusRelay &operator=(const BusRelay &) = delete;

    // The address for the client.
    QString address() const { return QStringLiteral("unix:path=") + m_path; }
    // From the client's next message on (its call) what passes `way` is held
    // back: the call itself for ToBus, what the bus sends after it for
    // ToClient.
    void holdFromNextCall(Way way);
    // Waits up to `bound` until `done` holds of what is held back so far;
    // false when the bound passed first.
    bool waitUntil(const std::function<bool(const QByteArray &held)> &done,
                   std::chrono::milliseconds bound);
    // Passes on what was held back, and holds nothing any more.
    void release();

    // The number of whole messages at the start of `bytes`.
    static int messages(const QByteArray &bytes);

private:
    void run();
    // Passes on, or holds back, what `from` sent; false once it has gone.
    bool pass(int from, int to, Way way);

    QString m_busPath;
    QString m_path;
    int m_listening = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Way m_armed = Way::None;
    Way m_holding = Way::None;
    QByteArray m_held;
    bool m_releasing = false;
    bool m_stopping = false;
    // The relay has ended: either end went, or it never began.
    bool m_ended = false;
};
