#include "UpdateCheck.h"

#include "Numbers.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace UpdateCheck {

namespace {

QUrl onServer(const QString &server, const QString &path)
{
    QUrl url(server);
    url.setPath(path);
    return url;
}

// How the wait for a reply ended.
enum class Outcome
{
    Waiting,
    Finished,
    Full,
    TimedOut
};

// Whether a finished reply brought a usable body. An error status of the
// server still does; a broken or refused connection does not.
bool hasBody(const QNetworkReply &reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
           (reply.error() == QNetworkReply::NoError ||
            reply.error() > QNetworkReply::UnknownNetworkError);
}

} // namespace

QString configuredServer()
{
    return QStringLiteral(ORVANEL_UPDATE_SERVER);
}

QUrl versionFileUrl(const QString &server)
{
    return onServer(server, QStringLiteral("/downloads/orvanel/files/orvl-version.js"));
}

QUrl downloadPageUrl(const QString &server)
{
    return onServer(server, QStringLiteral("/downloads/orvanel/"));
}

QByteArray get(const QUrl &url, int inactivityMs)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    // Qt's own buffer stops filling there too, not only ours.
    reply->setReadBufferSize(ReplyLimit);

    QByteArray body;
    Outcome outcome = Outcome::Waiting;
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(inactivityMs);

    // The first end counts: a modal window opened during the wait can hold the
    // loop while the reply or the timer goes on.
    const auto end = [&](Outcome how) {
        if (outcome != Outcome::Waiting)
            return;
        outcome = how;
        idle.stop();
        loop.quit();
    };
    const auto take = [&] {
        if (outcome != Outcome::Waiting)
            return;
        idle.start();
        body += reply->read(ReplyLimit - body.size());
        if (body.size() >= ReplyLimit)
            end(Outcome::Full);
    };
    const auto progress = [&] {
        if (outcome == Outcome::Waiting)
            idle.start();
    };

    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, &loop, progress);
    QObject::connect(reply, &QNetworkReply::requestSent, &loop, progress);
    QObject::connect(reply, &QNetworkReply::encrypted, &loop, progress);
    QObject::connect(reply, &QNetworkReply::redirected, &loop, progress);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, progress);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, progress);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
        take();
        end(Outcome::Finished);
    });
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] { end(Outcome::TimedOut); });

    idle.start();
    if (outcome == Outcome::Waiting)
        loop.exec();

    // Still waiting here means that the application is quitting, which ends
    // every event loop.
    const bool usable =
        outcome == Outcome::Full || (outcome == Outcome::Finished && hasBody(*reply));
    reply->disconnect();
    if (!reply->isFinished())
        reply->abort();
    delete reply;
    return usable ? body : QByteArray();
}

QString newerVersion(const QString &reply, const QString &ownVersion)
{
    static const QString marker = QStringLiteral("ite('v");
    const qsizetype at = reply.indexOf(marker);
    if (at < 0)
        return {};
    const QString announced = reply.mid(at + marker.size(), 3);
    if (leadingNumber(announced) * 10 > leadingNumber(ownVersion) * 10)
        return announced;
    return {};
}

QString offerText(const QString &version)
{
    return QStringLiteral("A new version (v") + version +
           QStringLiteral(") is available. Would like to go to the download page?");
}

} // namespace UpdateCheck
