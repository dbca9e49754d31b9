/*
 * Tests the update check's parts on their own: the URLs built from a server setting, the rule
 * newerVersion applies to a reply's text, and UpdateCheck::get against a local HTTP server
 * process. Each server test starts its own server through START_SERVER, with arguments that choose
 * its status, body or way of sending, and the server is stopped when the test function returns.
 * get takes an optional wait without progress. Tests where a reply breaks off or goes silent pass
 * shortWait so that they end quickly.
 */
#include "UpdateCheck.h"
#include "tst_update_check_server.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

// The version request against real HTTP servers on 127.0.0.1.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addresses();
    void replies_data();
    void replies();
    void repliesFromAServer_data();
    void repliesFromAServer();
    void requestsTheVersionFile();
    void failedConnections_data();
    void failedConnections();
    void slowReplyIsWaitedFor();
    void silentServerEndsTheWait();
    void endlessReplyIsCut();
};

// The running program's version that each reply is compared with; a reply offering 4.5 or lower
// gives no offer.
static const QString own = QStringLiteral("4.5");
// The wait without progress in the cases that wait it out.
constexpr int shortWait = 500;

void TestUpdateCheck::addresses()
{
    const QString server = QStringLiteral("https://updates.example.org");
    QCOMPARE(UpdateCheck::versionFileUrl(server).toString(),
             QStringLiteral("https://updates.example.org/downloads/orvanel/files/orvl-version.js"));
    QCOMPARE(UpdateCheck::downloadPageUrl(server).toString(),
             QStringLiteral("https://updates.example.org/downloads/orvanel/"));
    // A trailing slash or a port in the setting keeps the paths whole.
    QCOMPARE(UpdateCheck::downloadPageUrl(QStringLiteral("http://127.0.0.1:8080/")).toString(),
             QStringLiteral("http://127.0.0.1:8080/downloads/orvanel/"));
    QVERIFY(UpdateCheck::configuredServer().startsWith(QStringLiteral("http")));
}

namespace {

// Builds a reply in the version file's form, so that rows differ only in the version: "4.6" gives
// document.write('v4.6'); and a newline.
QString versionFile(const char *version)
{
    return QStringLiteral("document.write('v%1');\n").arg(QString::fromUtf8(version));
}

} // namespace

// The rules that judge a reply, on its text alone.
void TestUpdateCheck::replies_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("offered"); // empty: no offer

    // Each row pairs a body with the exact string newerVersion must return when compared with own.
    const auto row = [](const char *name, const QString &body, const char *offered) {
        QTest::newRow(name) << body << QString::fromUtf8(offered);
    };
    row("4.6 is newer", versionFile("4.6"), "4.6");
    row("4.5 is the same", versionFile("4.5"), "");
    row("4.4 is older", versionFile("4.4"), "");
    row("4.1 is older", versionFile("4.1"), "");
    row("5.0 is newer", versionFile("5.0"), "5.0");
    row("10. reads as ten", versionFile("10.0"), "10.");
    row("first marker counts: older first", versionFile("4.4") + versionFile("4.9"), "");
    row("first marker counts: newer first", versionFile("4.9") + versionFile("4.4"), "4.9");
    row("digits without the marker", QStringLiteral("version = '4.9'; 12345678"), "");
    row("empty body", QString(), "");
    row("no number behind the marker", versionFile("x.y"), "");
    // No closing quote or other text follows the digit, yet the number is still read, so the end
    // of the body ends the number.
    row("body ends right behind the marker", QStringLiteral("ite('v5"), "5");
    row("marker within the first 64 KiB", versionFile("4.6") + QString(70000, u'x'), "4.6");
}

void TestUpdateCheck::replies()
{
    QFETCH(QString, body);
    QFETCH(QString, offered);
    QCOMPARE(UpdateCheck::newerVersion(body, own), offered);
}

// What a real server's reply gives: the body also of an error status, and
// no more than its first 64 KiB.
void TestUpdateCheck::repliesFromAServer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("offered"); // empty: no offer

    QTest::newRow("error status with a newer version") << 404 << versionFile("4.6") << "4.6";
    QTest::newRow("server error with a newer version") << 500 << versionFile("4.7") << "4.7";
    QTest::newRow("digits without the marker")
        << 200 << QStringLiteral("version = '4.9'; 12345678") << "";
    // 70000 filler characters push the marker past ReplyLimit, so get never returns it and there
    // is no offer. The same filler placed behind the marker in replies_data still offers.
    QTest::newRow("marker behind 64 KiB") << 200 << QString(70000, u'x') + versionFile("4.6") << "";
}

void TestUpdateCheck::repliesFromAServer()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, offered);
    START_SERVER(server, QStringLiteral("--status"), QString::number(status),
                 QStringLiteral("--body"), body);
    const QByteArray reply = UpdateCheck::get(UpdateCheck::versionFileUrl(server.address()));
    // Whatever the status, the bytes returned equal the body's first ReplyLimit bytes; a shorter
    // body comes back whole.
    QCOMPARE(reply, body.toUtf8().left(UpdateCheck::ReplyLimit));
    QCOMPARE(UpdateCheck::newerVersion(QString::fromUtf8(reply), own), offered);
}

void TestUpdateCheck::requestsTheVersionFile()
{
    START_SERVER(server, QStringLiteral("--body"), QStringLiteral("document.write('v4.6');"));
    UpdateCheck::get(UpdateCheck::versionFileUrl(server.address()));
    // Exactly one recorded line shows that get sends a single GET for the versionFileUrl path.
    QCOMPARE(server.requests(),
             QStringList{QStringLiteral("GET /downloads/orvanel/files/orvl-version.js HTTP/1.1")});
}

// Replies that break off give nothing, although the marker and a newer
// version have arrived.
void TestUpdateCheck::failedConnections_data()
{
    QTest::addColumn<QStringList>("arguments"); // empty: nothing listens
    const QString body = QStringLiteral("document.write('v4.6');");
    QTest::newRow("refused") << QStringList();
    QTest::newRow("closed before the end")
        << QStringList{QStringLiteral("--mode"), QStringLiteral("short"),  QStringLiteral("--cut"),
                       QStringLiteral("19"),     QStringLiteral("--body"), body};
    QTest::newRow("silent before the end")
        << QStringList{QStringLiteral("--mode"), QStringLiteral("stall"),  QStringLiteral("--cut"),
                       QStringLiteral("19"),     QStringLiteral("--body"), body};
}

void TestUpdateCheck::failedConnections()
{
    QFETCH(QStringList, arguments);
    std::unique_ptr<LocalUpdateServer> server;
    // With no arguments no server starts, and the port the probe has just let go is left with
    // nothing listening, so the connection is refused.
    QString address = refusingAddress();
    if (!arguments.isEmpty()) {
        server = std::make_unique<LocalUpdateServer>(arguments);
        QVERIFY(server->isRunning());
        address = server->address();
    }
    // Every row must give an empty array, however much of the body arrived before the break.
    QCOMPARE(UpdateCheck::get(UpdateCheck::versionFileUrl(address), shortWait), QByteArray());
}

void TestUpdateCheck::slowReplyIsWaitedFor()
{
    // Nine bytes, 0.1 s apart: longer in all than the wait without progress.
    const QString body = QStringLiteral("ite('v4.6");
    START_SERVER(server, QStringLiteral("--mode"), QStringLiteral("drip"),
                 QStringLiteral("--interval"), QStringLiteral("0.1"), QStringLiteral("--body"),
                 body);
    QElapsedTimer clock;
    clock.start();
    // Nine chunks 0.1 s apart take about 900 ms, more than shortWait's 500 ms. The test passes
    // only if each arriving chunk restarts the wait.
    QCOMPARE(UpdateCheck::get(UpdateCheck::versionFileUrl(server.address()), shortWait),
             body.toUtf8());
    QVERIFY2(clock.elapsed() > shortWait,
             "the reply did not take long enough to show the wait going on");
}

void TestUpdateCheck::silentServerEndsTheWait()
{
    START_SERVER(server, QStringLiteral("--mode"), QStringLiteral("silent"));
    // Events go on during the wait.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    // A 20 ms timer fires about 25 times during a wait of at least 500 ms. More than five ticks
    // show that get keeps handling events while it waits.
    ticker.start(20);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(UpdateCheck::get(UpdateCheck::versionFileUrl(server.address()), shortWait),
             QByteArray());
    // Not a speed check: without the inactivity end the wait would not end at all.
    QVERIFY2(clock.elapsed() < 4 * UpdateCheck::InactivityMs, "the silent server held the wait");
    QVERIFY(ticks > 5);
    // One recorded request shows that the wait ended without a second attempt.
    QCOMPARE(server.requests().size(), 1);
}

void TestUpdateCheck::endlessReplyIsCut()
{
    START_SERVER(server, QStringLiteral("--mode"), QStringLiteral("endless"));
    const QByteArray reply = UpdateCheck::get(UpdateCheck::versionFileUrl(server.address()));
    // The endless server keeps sending x's. get returns exactly ReplyLimit of them, so reading
    // stops at the limit instead of going on.
    QCOMPARE(reply, QByteArray(UpdateCheck::ReplyLimit, 'x'));
}

// Creates only a QCoreApplication, since these tests open no windows.
QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
