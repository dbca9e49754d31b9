/*
 * Starts a dbus-daemon whose socket lies in the given folder and stops it when the object goes.
 * start reports any failure as text.
 */
#include "PrivateBus.h"

#include <QStandardPaths>

PrivateBus::~PrivateBus()
{
    // The daemon is stopped only if start got as far as launching it.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        // Blocks until the daemon has ended, up to QProcess's default wait.
        m_daemon.waitForFinished();
    }
}

QString PrivateBus::start()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return QStringLiteral("dbus-daemon is not installed");
    m_address = QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("bus"));
    m_daemon.start(daemon,
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address"), QStringLiteral("--address=") + m_address});
    // The address is printed once the bus listens.
    if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000))
        return QStringLiteral("dbus-daemon did not start");
    return {};
}
