/*
 * Starts a private session bus and, on it, a gnome-keyring-daemon with only its secrets component,
 * all of its folders inside the given one. The daemon is unlocked with a fixed password given on
 * its standard input. Later calls reach it through one named connection to the private bus: serves
 * checks the secrets name, lock and unlock act on the login collection, and setFrozen stops or
 * resumes the process.
 */
#include "PrivateKeyring.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <csignal>

namespace {

// One name is used for every connection, so connectToBus returns the same connection after the
// first call, and the destructor can drop it.
constexpr auto connectionName = "private keyring";
const QString secrets = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString loginCollection = QStringLiteral("/org/freedesktop/secrets/collection/login");
const QByteArray keyringPassword = "orvanel-test";

QString errorOf(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage() : QString();
}

} // namespace

PrivateKeyring::~PrivateKeyring()
{
    // A stopped process keeps SIGTERM pending until it is continued, so it is thawed first.
    setFrozen(false);
    QDBusConnection::disconnectFromBus(connectionName);
    m_keyring.terminate();
    m_keyring.waitForFinished();
}

QString PrivateKeyring::start()
{
    if (const QString problem = m_bus.start(); !problem.isEmpty())
        return problem;
    const QString home = m_dir.filePath(QStringLiteral("keyring-home"));
    const QString runtime = m_dir.filePath(QStringLiteral("keyring-runtime"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    // The runtime folder gets owner-only access, as runtime directories require.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This points the daemon at the private bus rather than the user's own session bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address());
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_keyring.setProcessEnvironment(env);
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                     QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted())
        return QStringLiteral("gnome-keyring-daemon did not start");
    // With --unlock the daemon reads the password from standard input, and closing the channel
    // ends that input.
    m_keyring.write(keyringPassword);
    m_keyring.closeWriteChannel();
    return {};
}

bool PrivateKeyring::serves() const
{
    // This stays false until the daemon has claimed the secrets name; START_PRIVATE_KEYRING polls
    // it.
    return QDBusConnection::connectToBus(address(), connectionName)
        .interface()
        ->isServiceRegistered(secrets);
}

void PrivateKeyring::setFrozen(bool frozen)
{
    // No signal is sent once the process has ended.
    if (m_keyring.state() == QProcess::Running)
        ::kill(pid_t(m_keyring.processId()), frozen ? SIGSTOP : SIGCONT);
}

QString PrivateKeyring::lock()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        secrets, servicePath, QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("Lock"));
    // Lock takes a list of object paths; here the list holds only the login collection.
    call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(loginCollection)});
    return errorOf(QDBusConnection::connectToBus(address(), connectionName).call(call));
}

QString PrivateKeyring::unlock()
{
    // Without a prompt: the keyring's own call that takes the password in a
    // plain session of this connection.
    const QDBusConnection bus = QDBusConnection::connectToBus(address(), connectionName);
    QDBusMessage open = QDBusMessage::createMethodCall(
        secrets, servicePath, QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("OpenSession"));
    // The session uses the plain algorithm with empty input. Its reply carries an output value and
    // the session path, which the size check and at(1) rely on.
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage session = bus.call(open);
    if (session.type() != QDBusMessage::ReplyMessage || session.arguments().size() != 2)
        return QStringLiteral("no session: ") + errorOf(session);
    QDBusArgument secret;
    secret.beginStructure();
    // The secret takes the service's layout: session path, empty parameters, the password as
    // value, and the content type.
    secret << session.arguments().at(1).value<QDBusObjectPath>() << QByteArray() << keyringPassword
           << QStringLiteral("text/plain");
    secret.endStructure();
    QDBusMessage call = QDBusMessage::createMethodCall(
        secrets, servicePath,
        QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
        QStringLiteral("UnlockWithMasterPassword"));
    call << QVariant::fromValue(QDBusObjectPath(loginCollection)) << QVariant::fromValue(secret);
    return errorOf(bus.call(call));
}
