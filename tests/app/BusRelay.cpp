#include "BusRelay.h"

#include <QFile>
#include <QScopeGuard>
#include <QtEndian>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

sockaddr_un socketAddress(const QString &path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
    return address;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

BusRelay::BusRelay(const QString &busAddress, const QString &dir)
    : m_busPath(busAddress.mid(busAddress.indexOf(u'=') + 1)),
      m_path(dir + QStringLiteral("/relay"))
{
    m_listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = socketAddress(m_path);
    if (bind(m_listening, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        listen(m_listening, 1) != 0 || pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_thread = std::thread([this] { run(); });
}

BusRelay::~BusRelay()
{
    if (m_thread.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    for (const int fd : {m_listening, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            close(fd);
    }
}

void BusRelay::holdFromNextCall(Way way)
{
    const std::lock_guard lock(m_mutex);
    m_armed = way;
}

bool BusRelay::waitUntil(const std::function<bool(const QByteArray &)> &done,
                         std::chrono::milliseconds bound)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    std::unique_lock lock(m_mutex);
    // Looked at again now and then as well: `done` may ask about more than
    // what is held.
    while (!done(m_held)) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        m_changed.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

void BusRelay::release()
{
    {
        const std::lock_guard lock(m_mutex);
        m_releasing = true;
    }
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(m_wake[1], &byte, 1);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_releasing || m_ended; });
}

int BusRelay::messages(const QByteArray &bytes)
{
    // A message: a 16-byte header whose fields (their length at 12) are
    // padded to 8 bytes, then its body (its length at 4).
    int count = 0;
    qsizetype at = 0;
    while (bytes.size() - at >= 16) {
        const char *header = bytes.constData() + at;
        const bool little = header[0] == 'l';
        const auto number = [&](int offset) {
            return little ? qFromLittleEndian<quint32>(header + offset)
                          : qFromBigEndian<quint32>(header + offset);
        };
        const qsizetype size = 16 + ((qsizetype(number(12)) + 7) & ~qsizetype(7)) + number(4);
        if (bytes.size() - at < size)
            break;
        at += size;
        ++count;
    }
    return count;
}

void BusRelay::run()
{
    const auto ended = qScopeGuard([this] {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
    });
    pollfd waiting[] = {{m_listening, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    const bool accepting = poll(waiting, 2, -1) > 0 && !waiting[1].revents;
    const int client = accepting ? accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    const int bus = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = socketAddress(m_busPath);
    if (client < 0 ||
        connect(bus, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        close(client);
        close(bus);
        return;
    }
    for (;;) {
        pollfd fds[] = {{client, POLLIN, 0}, {bus, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(fds, 3, -1) < 0)
            continue;
        if (fds[2].revents) {
            char byte;
            [[maybe_unused]] const ssize_t got = read(m_wake[0], &byte, 1);
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
            if (m_releasing) {
                writeAll(m_holding == Way::ToBus ? bus : client, m_held);
                m_held.clear();
                m_holding = Way::None;
                m_releasing = false;
                m_changed.notify_all();
            }
        }
        // Either end gone ends the relay.
        if ((fds[0].revents && !pass(client, bus, Way::ToBus)) ||
            (fds[1].revents && !pass(bus, client, Way::ToClient)))
            break;
    }
    close(client);
    close(bus);
}

bool BusRelay::pass(int from, int to, Way way)
{
    char buffer[65536];
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got <= 0)
        return false;
    const QByteArray bytes(buffer, got);
    const std::lock_guard lock(m_mutex);
    if (way == Way::ToBus && m_armed != Way::None) {
        m_holding = std::exchange(m_armed, Way::None);
        m_changed.notify_all();
    }
    if (m_holding == way) {
        m_held += bytes;
        m_changed.notify_all();
        return true;
    }
    return writeAll(to, bytes);
}
