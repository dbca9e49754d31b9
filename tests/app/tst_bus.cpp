#include "ApplicationBus.h"
#include "FirstInstance.h"
#include "TestSupport.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(AppleEvent)

// The program on a real, private session bus: the first instance takes the
// bus name, a second start of the real program hands its files over.
class TestBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void roles();
    void secondStartHandsOver_data();
    void secondStartHandsOver();
    void openTakesLocalFilesOnly_data();
    void openTakesLocalFilesOnly();
    void answeredBeforeTheRequestRuns_data();
    void answeredBeforeTheRequestRuns();
    void keptWhileTheNameComes();
    void documentArguments_data();
    void documentArguments();

private:
    QTemporaryDir m_dir;
    FirstInstance m_first{QStringLiteral("primary")};
};

void TestBus::initTestCase()
{
    qRegisterMetaType<AppleEvent>();
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QSKIP("dbus-daemon is not installed: the bus route cannot be tested");
    const QString problem = m_first.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestBus::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

void TestBus::roles()
{
    const QDBusConnection second =
        QDBusConnection::connectToBus(m_first.address(), QStringLiteral("second"));
    ApplicationBus other(second);
    QCOMPARE(other.start(), ApplicationBus::Role::Secondary);
    QCOMPARE(second.interface()->serviceOwner(ApplicationBus::serviceName()).value(),
             QDBusConnection(QStringLiteral("primary")).baseService());

    ApplicationBus unconnected(QDBusConnection(QStringLiteral("no such connection")));
    QCOMPARE(unconnected.start(), ApplicationBus::Role::Alone);
}

void TestBus::secondStartHandsOver_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files"); // under the test's folder; empty: Activate

    QTest::newRow("one file") << QStringList{"one.ics"} << QStringList{"one.ics"};
    // In the folder of the later start, not in the running program's.
    QTest::newRow("a relative file URL") << QStringList{"file:rel.ics"} << QStringList{"rel.ics"};
    QTest::newRow("two files, one as a URL") << QStringList{"one.ics", "file://%1/two%20words.ics"}
                                             << QStringList{"one.ics", "two words.ics"};
    QTest::newRow("URL with the host localhost")
        << QStringList{"file://localhost%1/x%20y%25.ics"} << QStringList{"x y%.ics"};
    QTest::newRow("no file: shows the running one") << QStringList{} << QStringList{};
}

void TestBus::secondStartHandsOver()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QSignalSpy opened(m_first.bus(), &ApplicationBus::appleEventReceived);
    QSignalSpy activated(m_first.bus(), &ApplicationBus::activateRequested);

    QProcess second;
    second.setProcessEnvironment(m_first.laterStart());
    second.setWorkingDirectory(m_dir.path());
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("%1"), m_dir.path());
    second.start(QStringLiteral(ORVANEL_PROGRAM), arguments);
    QVERIFY(second.waitForStarted());
    // The bus calls are answered here while the second program waits.
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    // Open shows the running program too.
    QTRY_COMPARE(activated.count(), 1);
    if (files.isEmpty()) {
        QCOMPARE(opened.count(), 0);
        return;
    }
    QTRY_COMPARE(opened.count(), 1);
    const auto event = opened.at(0).at(0).value<AppleEvent>();
    QCOMPARE(event.eventClass(), QStringLiteral("aevt"));
    QCOMPARE(event.eventID(), QStringLiteral("odoc"));
    QStringList expected;
    for (const QString &file : std::as_const(files))
        expected << QDir(m_dir.path()).filePath(file);
    QCOMPARE(event.DescListParam(QStringLiteral("----")), std::optional<QStringList>(expected));
}

void TestBus::openTakesLocalFilesOnly_data()
{
    QTest::addColumn<QStringList>("uris");
    QTest::addColumn<bool>("directObject");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("a file after a web address")
        << QStringList{"https://example.org/a.ics", "file:///tmp/b.ics"} << true
        << QStringList{"/tmp/b.ics"};
    QTest::newRow("no file at all")
        << QStringList{"https://example.org/a.ics"} << false << QStringList();
    QTest::newRow("the host localhost")
        << QStringList{"file://localhost/tmp/a%20b.ics", "file://LocalHost/tmp/c.ics"} << true
        << QStringList{"/tmp/a b.ics", "/tmp/c.ics"};
}

void TestBus::openTakesLocalFilesOnly()
{
    QFETCH(QStringList, uris);
    QFETCH(bool, directObject);
    QFETCH(QStringList, files);
    QSignalSpy opened(m_first.bus(), &ApplicationBus::appleEventReceived);
    QDBusMessage call = QDBusMessage::createMethodCall(
        ApplicationBus::serviceName(), ApplicationBus::objectPath(),
        QStringLiteral("org.freedesktop.Application"), QStringLiteral("Open"));
    call << uris << QVariantMap();
    const QDBusMessage reply =
        QDBusConnection(QStringLiteral("second")).call(call, QDBus::BlockWithGui, 10000);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE(opened.count(), 1);
    const auto event = opened.at(0).at(0).value<AppleEvent>();
    const std::optional<QStringList> list = event.DescListParam(QStringLiteral("----"));
    QCOMPARE(list.has_value(), directObject);
    if (list)
        QCOMPARE(*list, files);
}

void TestBus::answeredBeforeTheRequestRuns_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("Activate") << "Activate";
    QTest::newRow("Open") << "Open";
}

void TestBus::answeredBeforeTheRequestRuns()
{
    // A request can take long (a message that waits for the user, a large
    // calendar): the caller has its answer before the request runs.
    QFETCH(QString, method);
    QDBusMessage call =
        QDBusMessage::createMethodCall(ApplicationBus::serviceName(), ApplicationBus::objectPath(),
                                       QStringLiteral("org.freedesktop.Application"), method);
    if (method == u"Open")
        call << QStringList{QStringLiteral("file:///tmp/a.ics")};
    call << QVariantMap();
    const QDBusPendingCall pending = QDBusConnection(QStringLiteral("second")).asyncCall(call);
    int runs = 0;
    bool answeredFirst = false;
    const auto run = [&] {
        ++runs;
        answeredFirst = QTest::qWaitFor([&] { return pending.isFinished(); }, 5000);
    };
    QObject context;
    if (method == u"Open")
        connect(m_first.bus(), &ApplicationBus::appleEventReceived, &context, run);
    else
        connect(m_first.bus(), &ApplicationBus::activateRequested, &context, run);
    QTRY_COMPARE(runs, 1);
    QVERIFY(answeredFirst);
    QVERIFY(pending.isValid());
    QCOMPARE(pending.reply().type(), QDBusMessage::ReplyMessage);
}

void TestBus::keptWhileTheNameComes()
{
    // A later start waits for the name of a program that quits. Inside that
    // wait the name becomes its own, a call is answered, and this thread
    // turns to its events before the application has taken the requests:
    // the request is kept for the application.
    FirstInstance quitting(QStringLiteral("quitting"));
    const QString problem = quitting.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QDBusConnection caller =
        QDBusConnection::connectToBus(quitting.address(), QStringLiteral("caller"));
    const auto disconnect = qScopeGuard([] {
        QDBusConnection::disconnectFromBus(QStringLiteral("caller"));
        QDBusConnection::disconnectFromBus(QStringLiteral("later"));
    });
    ApplicationBus later(
        QDBusConnection::connectToBus(quitting.address(), QStringLiteral("later")));
    QDBusMessage reply;
    bool insideTheWait = false;
    QTimer::singleShot(0, [&] {
        insideTheWait = true;
        quitting.bus()->release();
        QDBusMessage call = QDBusMessage::createMethodCall(
            ApplicationBus::serviceName(), ApplicationBus::objectPath(),
            QStringLiteral("org.freedesktop.Application"), QStringLiteral("Open"));
        call << QStringList{QStringLiteral("file:///tmp/kept.ics")} << QVariantMap();
        reply = caller.call(call, QDBus::Block, 10000);
        QCoreApplication::processEvents();
    });
    QCOMPARE(later.start(ApplicationBus::Taking::AfterOwner), ApplicationBus::Role::Primary);
    QVERIFY(insideTheWait);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);

    QSignalSpy opened(&later, &ApplicationBus::appleEventReceived);
    QSignalSpy activated(&later, &ApplicationBus::activateRequested);
    later.passRequests();
    QTRY_COMPARE(opened.count(), 1);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(opened.at(0).at(0).value<AppleEvent>().DescListParam(QStringLiteral("----")),
             std::optional<QStringList>(QStringList{QStringLiteral("/tmp/kept.ics")}));
}

void TestBus::documentArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");

    const QString here = QDir::currentPath();
    QTest::newRow("relative") << QStringList{"work.ics"} << QStringList{here + "/work.ics"};
    QTest::newRow("full path") << QStringList{"/tmp/a b.ics"} << QStringList{"/tmp/a b.ics"};
    QTest::newRow("file URL") << QStringList{"file:///tmp/a%20b.ics"}
                              << QStringList{"/tmp/a b.ics"};
    QTest::newRow("file URL with the host localhost")
        << QStringList{"file://localhost/tmp/abs%20path/x%20y%25.ics"}
        << QStringList{"/tmp/abs path/x y%.ics"};
    QTest::newRow("relative file URL") << QStringList{"file:rel.ics", "file:sub/a%20b.ics"}
                                       << QStringList{here + "/rel.ics", here + "/sub/a b.ics"};
    QTest::newRow("empty left out") << QStringList{"", "/tmp/x"} << QStringList{"/tmp/x"};
}

void TestBus::documentArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QCOMPARE(::documentArguments(arguments), files);
}

QTEST_GUILESS_MAIN(TestBus)
#include "tst_bus.moc"
