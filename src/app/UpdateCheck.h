#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Asking the maker's web server for the newest published version. `server` is
// the scheme and host (with an optional port) of that server.
namespace UpdateCheck {

// Without progress for this long the wait for the reply ends.
constexpr int InactivityMs = 5000;
// A reply is read up to this size; the rest is cut off, so that a hostile
// server cannot exhaust the memory.
constexpr qsizetype ReplyLimit = 64 * 1024;

// The server configured in the build.
QString configuredServer();

QUrl versionFileUrl(const QString &server);
QUrl downloadPageUrl(const QString &server);

// One GET of `url` that waits while the application's events go on being
// processed. Every change of the connection's state and every piece of data
// starts the `inactivityMs` wait again. Returns the body, also of an error
// status, cut at ReplyLimit; empty when nothing arrived, the connection
// failed, the wait ran out or the application quit meanwhile.
QByteArray get(const QUrl &url, int inactivityMs = InactivityMs);

// The three characters behind the first "ite('v" of the reply when they read
// as a greater number than `ownVersion`; empty otherwise, also when the
// marker is missing.
QString newerVersion(const QString &reply, const QString &ownVersion);

// The question that offers the download page.
QString offerText(const QString &version);

} // namespace UpdateCheck
