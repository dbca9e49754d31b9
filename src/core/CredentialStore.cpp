#include "CredentialStore.h"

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

QString timeoutText()
{
    return QStringLiteral("The keyring did not answer.");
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
        result.error = timeoutText();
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
        return timeoutText();
    return error;
}
