#pragma once

#include "PrivateBus.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// A session bus and an unlocked keyring of their own, for a second process
// that the test points at address(); stopped by PID at the end. A frozen
// keyring holds its bus name and never answers, as one waiting on an unlock
// prompt does; a locked one answers without the password.
class PrivateKeyring
{
public:
    explicit PrivateKeyring(const QString &dir) : m_dir(dir), m_bus(dir) {}
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring &) = delete;
    PrivateKeyring &operator=(const PrivateKeyring &) = delete;

    // The error text, empty once the keyring runs.
    QString start();
    bool serves() const;
    void setFrozen(bool frozen);
    // The error text of locking or unlocking the keyring's login collection,
    // the one where passwords go; empty for success.
    QString lock();
    QString unlock();
    const QString &address() const { return m_bus.address(); }

private:
    QDir m_dir;
    PrivateBus m_bus;
    QProcess m_keyring;
};

#define START_PRIVATE_KEYRING(keyring, dir)                                                        \
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())          \
        QSKIP("gnome-keyring-daemon is not installed: a keyring of the test's own cannot run");    \
    PrivateKeyring keyring(dir);                                                                   \
    {                                                                                              \
        const QString problem = keyring.start();                                                   \
        QVERIFY2(problem.isEmpty(), qPrintable(problem));                                          \
    }                                                                                              \
    QTRY_VERIFY_WITH_TIMEOUT(keyring.serves(), 10000)
