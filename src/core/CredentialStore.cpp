#include "CredentialStore.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <qt6keychain/keychain.h>

namespace {

const QString passwordKey = QStringLiteral("mysql-password");

// Runs a job to its end or to the time-out and hands the finished job to
// `done`. A job that times out is not cancelled: a write or delete still lands
// when the store answers later; then the job deletes itself and its answer
// goes nowhere.
bool runJob(QKeychain::Job *job, int timeoutMs, const std::function<void(QKeychain::Job *)> &done)
{
    job->setAutoDelete(true);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *finishedJob) {
        finished = true;
        done(finishedJob);
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec();
    return finished;
}

// A keyring that waits on its unlock prompt answers as late as one that
// hangs.
QString timeoutText(int timeoutMs)
{
    return QStringLiteral("The keyring is locked or did not answer within %1 s.")
        .arg(QString::number(timeoutMs / 1000.0));
}

// Whether the Secret Service holds the password in a locked collection.
// QtKeychain reads such a password as missing when no unlock prompt can be
// shown (or the user dismissed it).
bool lockedInSecretService(const QString &service, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    // QtKeychain's attributes of the entry.
    QDBusArgument attributes;
    attributes.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    for (const auto &[name, value] : {std::pair{QStringLiteral("server"), service},
                                      std::pair{QStringLiteral("user"), passwordKey}}) {
        attributes.beginMapEntry();
        attributes << name << value;
        attributes.endMapEntry();
    }
    attributes.endMap();
    call << QVariant::fromValue(attributes);
    call.setAutoStartService(false);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2 &&
           !qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1)).isEmpty();
}

} // namespace

CredentialStore::CredentialStore(QString service, int timeoutMs)
    : m_service(std::move(service)), m_timeoutMs(timeoutMs)
{}

CredentialStore::ReadResult CredentialStore::readPassword() const
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(passwordKey);
    ReadResult result;
    const bool finished = runJob(job, m_timeoutMs, [&result](QKeychain::Job *done) {
        if (done->error() == QKeychain::NoError)
            result.password = static_cast<QKeychain::ReadPasswordJob *>(done)->textData();
        else if (done->error() != QKeychain::EntryNotFound)
            result.error = done->errorString();
    });
    if (!finished)
        result.error = timeoutText(m_timeoutMs);
    else if (result.error.isEmpty() && result.password.isEmpty() &&
             lockedInSecretService(m_service, m_timeoutMs))
        result.error = QStringLiteral("The keyring is locked.");
    return result;
}

QString CredentialStore::writePassword(const QString &password) const
{
    QKeychain::Job *job = nullptr;
    if (password.isEmpty()) {
        auto *remove = new QKeychain::DeletePasswordJob(m_service);
        remove->setKey(passwordKey);
        job = remove;
    } else {
        auto *write = new QKeychain::WritePasswordJob(m_service);
        write->setKey(passwordKey);
        write->setTextData(password);
        job = write;
    }
    QString error;
    const bool finished = runJob(job, m_timeoutMs, [&error](QKeychain::Job *done) {
        if (done->error() != QKeychain::NoError && done->error() != QKeychain::EntryNotFound)
            error = done->errorString();
    });
    if (!finished)
        return timeoutText(m_timeoutMs);
    return error;
}
