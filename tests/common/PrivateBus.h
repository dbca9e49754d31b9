#pragma once

#include <QDir>
#include <QProcess>
#include <QString>

// A session bus of the test's own, its socket in `dir`, stopped by PID when
// it goes.
class PrivateBus
{
public:
    explicit PrivateBus(const QString &dir) : m_dir(dir) {}
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // The error text, empty once the bus listens.
    QString start();
    const QString &address() const { return m_address; }

private:
    QDir m_dir;
    QString m_address;
    QProcess m_daemon;
};
