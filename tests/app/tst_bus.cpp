#include "ApplicationBus.h"
#include "BusRelay.h"
#include "FirstInstance.h"
#include "TestSupport.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>
#include <thread>

Q_DECLARE_METATYPE(AppleEvent)

using namespace std::chrono_literals;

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
    void keptWhileTheNameComes_data();
    void keptWhileTheNameComes();
    void callWhileItTakesTheName_data();
    void callWhileItTakesTheName();
    void ownerReplacedDuringTheCall();
    void documentArguments_data();
    void documentArguments();

private:
    QTemporaryDir m_dir;
    FirstInstance m_first{QStringLiteral("primary")};
};

namespace {

// What a bus passes on, in order: "activate", "aevt/odoc" and the files of
// the event's direct object, if any, joined by "|", "refused" and the URL.
class Passed
{
public:
    explicit Passed(ApplicationBus *bus)
    {
        QObject::connect(bus, &ApplicationBus::activateRequested, &m_context,
                         [this] { items << QStringLiteral("activate"); });
        QObject::connect(bus, &ApplicationBus::appleEventReceived, &m_context,
                         [this](const AppleEvent &event) {
                             QString item = event.eventClass() + u'/' + event.eventID();
                             if (const auto files = event.DescListParam(QStringLiteral("----")))
                                 item += u' ' + files->join(u'|');
                             items << item;
                         });
        QObject::connect(
            bus, &ApplicationBus::fileElsewhereRefused, &m_context,
            [this](const QUrl &url) { items << QStringLiteral("refused ") + url.toString(); });
    }

    QStringList items;

private:
    QObject m_context;
};

QDBusMessage openCall(const QStringList &uris)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        ApplicationBus::serviceName(), ApplicationBus::objectPath(),
        QStringLiteral("org.freedesktop.Application"), QStringLiteral("Open"));
    call << uris << QVariantMap();
    return call;
}

QDBusConnectionInterface::RegisterServiceReply queueFor(const QDBusConnection &connection)
{
    return connection.interface()
        ->registerService(ApplicationBus::serviceName(), QDBusConnectionInterface::QueueService,
                          QDBusConnectionInterface::DontAllowReplacement)
        .value();
}

// Lets go of the program's name, or leaves its queue, also from a thread of
// the test's own.
void letGo(const QDBusConnection &connection)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"));
    call << ApplicationBus::serviceName();
    connection.call(call);
}

// A program that quits, on a bus of its own, and the connections around it:
// a caller, another start ahead in the queue once it asks, and a later
// start, whose connection passes through `relay` when it is relayed.
class QuittingProgram
{
public:
    QuittingProgram() = default;
    ~QuittingProgram()
    {
        later.reset();
        relay.reset();
        for (const char *name : {"caller", "ahead", "later"})
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    }
    QuittingProgram(const QuittingProgram &) = delete;
    QuittingProgram &operator=(const QuittingProgram &) = delete;

    // The error text, empty once the program owns the name.
    QString start(bool relayed)
    {
        if (const QString problem = m_program.start(); !problem.isEmpty())
            return problem;
        caller = QDBusConnection::connectToBus(m_program.address(), QStringLiteral("caller"));
        ahead = QDBusConnection::connectToBus(m_program.address(), QStringLiteral("ahead"));
        if (relayed)
            relay.emplace(m_program.address(), m_dir.path());
        later.emplace(QDBusConnection::connectToBus(
            relayed ? relay->address() : m_program.address(), QStringLiteral("later")));
        return {};
    }
    // Lets go of the name, its settings saved.
    void quit() { m_program.bus()->release(); }

    QDBusConnection caller{QString()};
    QDBusConnection ahead{QString()};
    std::optional<BusRelay> relay;
    std::optional<ApplicationBus> later;

private:
    QTemporaryDir m_dir;
    FirstInstance m_program{QStringLiteral("quitting")};
};

} // namespace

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
    QTest::addColumn<QStringList>("passed"); // %1: the test's folder

    QTest::newRow("one file") << QStringList{"one.ics"}
                              << QStringList{"activate", "aevt/odoc %1/one.ics"};
    // In the folder of the later start, not in the running program's.
    QTest::newRow("a relative file URL")
        << QStringList{"file:rel.ics"} << QStringList{"activate", "aevt/odoc %1/rel.ics"};
    // Each a request of its own, in the order given, as a first start takes
    // them.
    QTest::newRow("several files") << QStringList{"rel.ics", "a b.ics", "q?x.ics"}
                                   << QStringList{"activate", "aevt/odoc %1/rel.ics",
                                                  "aevt/odoc %1/a b.ics", "aevt/odoc %1/q?x.ics"};
    QTest::newRow("two files, one as a URL")
        << QStringList{"one.ics", "file://%1/two%20words.ics"}
        << QStringList{"activate", "aevt/odoc %1/one.ics", "aevt/odoc %1/two words.ics"};
    QTest::newRow("URL with the host localhost")
        << QStringList{"file://localhost%1/x%20y%25.ics"}
        << QStringList{"activate", "aevt/odoc %1/x y%.ics"};
    QTest::newRow("URL whose scheme is in capitals")
        << QStringList{"FILE://%1/caps.ics"} << QStringList{"activate", "aevt/odoc %1/caps.ics"};
    // Refused by the running program, in its turn.
    QTest::newRow("URL of another host")
        << QStringList{"one.ics", "file://tmp/x/remote.ics", "two.ics"}
        << QStringList{"activate", "aevt/odoc %1/one.ics", "refused file://tmp/x/remote.ics",
                       "aevt/odoc %1/two.ics"};
    QTest::newRow("no file: shows the running one") << QStringList{} << QStringList{"activate"};
}

void TestBus::secondStartHandsOver()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, passed);
    const Passed seen(m_first.bus());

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

    for (QString &item : passed)
        item.replace(QStringLiteral("%1"), m_dir.path());
    QTRY_COMPARE(seen.items, passed);
}

void TestBus::openTakesLocalFilesOnly_data()
{
    QTest::addColumn<QStringList>("uris");
    QTest::addColumn<QStringList>("passed");

    QTest::newRow("a file after a web address")
        << QStringList{"https://example.org/a.ics", "file:///tmp/b.ics"}
        << QStringList{"activate", "aevt/odoc /tmp/b.ics"};
    QTest::newRow("no file at all")
        << QStringList{"https://example.org/a.ics"} << QStringList{"activate", "aevt/odoc"};
    QTest::newRow("the host localhost")
        << QStringList{"file://localhost/tmp/a%20b.ics", "file://LocalHost/tmp/c.ics"}
        << QStringList{"activate", "aevt/odoc /tmp/a b.ics", "aevt/odoc /tmp/c.ics"};
    // Not the file of the same path here.
    QTest::newRow("other hosts") << QStringList{"file://tmp/x/remote.ics", "file:///tmp/d.ics",
                                                "FILE://otherhost/e.ics"}
                                 << QStringList{"activate", "refused file://tmp/x/remote.ics",
                                                "aevt/odoc /tmp/d.ics",
                                                "refused file://otherhost/e.ics"};
    QTest::newRow("another host only")
        << QStringList{"file://otherhost/tmp/f.ics"}
        << QStringList{"activate", "refused file://otherhost/tmp/f.ics", "aevt/odoc"};
}

void TestBus::openTakesLocalFilesOnly()
{
    QFETCH(QStringList, uris);
    QFETCH(QStringList, passed);
    const Passed seen(m_first.bus());
    const QDBusMessage reply =
        QDBusConnection(QStringLiteral("second")).call(openCall(uris), QDBus::BlockWithGui, 10000);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE(seen.items, passed);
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

void TestBus::keptWhileTheNameComes_data()
{
    QTest::addColumn<bool>("leftBefore");
    QTest::newRow("at its first wait") << false;
    // Another start, ahead in the queue, had the name and let go of it.
    QTest::newRow("after a wait in which another start took it") << true;
}

void TestBus::keptWhileTheNameComes()
{
    // A later start waits for the name of a program that quits. Inside that
    // wait the name becomes its own, a call is answered, and this thread
    // turns to its events before the application has taken the requests:
    // the request is kept for the application. Each wait ends as the name
    // moves: far from its bound, made long here so that no wait can end by
    // it unseen.
    QFETCH(bool, leftBefore);
    QuittingProgram program;
    const QString problem = program.start(false);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    ApplicationBus &later = *program.later;
    later.setNameWaitMs(60000);
    bool outlasted = false;
    QTimer bound;
    bound.setSingleShot(true);
    bound.setInterval(30000);
    connect(&bound, &QTimer::timeout, [&outlasted] { outlasted = true; });

    if (leftBefore) {
        QCOMPARE(queueFor(program.ahead), QDBusConnectionInterface::ServiceQueued);
        QTimer::singleShot(0, [&] { program.quit(); });
        bound.start();
        QCOMPARE(later.start(ApplicationBus::Taking::AfterOwner), ApplicationBus::Role::Secondary);
        QVERIFY2(!outlasted, "the wait went on after another start had taken the name");
    }
    QDBusMessage reply;
    bool insideTheWait = false;
    QTimer::singleShot(0, [&] {
        insideTheWait = true;
        if (leftBefore)
            letGo(program.ahead);
        else
            program.quit();
        reply = program.caller.call(openCall({QStringLiteral("file:///tmp/kept.ics")}),
                                    QDBus::Block, 10000);
        QCoreApplication::processEvents();
    });
    bound.start();
    QCOMPARE(later.start(ApplicationBus::Taking::AfterOwner), ApplicationBus::Role::Primary);
    QVERIFY2(!outlasted, "the wait went on after the name had come");
    QVERIFY(insideTheWait);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);

    const Passed passed(&later);
    later.passRequests();
    QTRY_COMPARE(passed.items, (QStringList{"activate", "aevt/odoc /tmp/kept.ics"}));
}

void TestBus::callWhileItTakesTheName_data()
{
    QTest::addColumn<bool>("behindAnother");
    // The name comes. While the start asks the bus whether the name is its
    // own, its question held back here, a call comes: it is answered and
    // its request kept, as the name is the start's; one refused would send
    // its caller to wait for the name for the whole bound.
    QTest::newRow("the name comes") << false;
    // Another start, ahead in the queue, takes the name, and the later start
    // leaves the queue to hand its files over. Just as the bus has told it
    // where the name is, its answer held back here, the other lets go of the
    // name and a call comes: it must not be answered by a start that hands
    // over and ends, behind which the request would be lost.
    QTest::newRow("another start takes it") << true;
}

void TestBus::callWhileItTakesTheName()
{
    QFETCH(bool, behindAnother);
    QuittingProgram program;
    const QString problem = program.start(true);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    BusRelay &relay = *program.relay;
    if (behindAnother)
        QCOMPARE(queueFor(program.ahead), QDBusConnectionInterface::ServiceQueued);
    const BusRelay::Way held = behindAnother ? BusRelay::Way::ToClient : BusRelay::Way::ToBus;

    // This thread waits inside the start; another calls.
    std::optional<QDBusPendingCall> pending;
    bool called = false;
    std::thread calling([&] {
        if (relay.waitUntil([](const QByteArray &bytes) { return !bytes.isEmpty(); }, 60s)) {
            if (behindAnother)
                letGo(program.ahead);
            pending.emplace(
                program.caller.asyncCall(openCall({QStringLiteral("file:///tmp/came.ics")})));
            // Refused by the bus, or reaching the start: its answer held back
            // behind the start's question, or the call itself behind the
            // bus's answer.
            called = relay.waitUntil(
                [&](const QByteArray &bytes) {
                    return pending->isFinished() ||
                           (behindAnother ? bytes.contains("org.freedesktop.Application")
                                          : BusRelay::messages(bytes) >= 2);
                },
                60s);
        }
        relay.release();
    });
    QTimer::singleShot(0, [&] {
        relay.holdFromNextCall(held);
        program.quit();
    });
    const ApplicationBus::Role role = program.later->start(ApplicationBus::Taking::AfterOwner);
    calling.join();
    QVERIFY(called);
    pending->waitForFinished();
    if (behindAnother) {
        QCOMPARE(role, ApplicationBus::Role::Secondary);
        // Its caller tries again.
        QVERIFY2(pending->isError(), "answered by a start that hands over");
        return;
    }
    QCOMPARE(role, ApplicationBus::Role::Primary);
    QCOMPARE(pending->reply().type(), QDBusMessage::ReplyMessage);
    const Passed passed(&*program.later);
    program.later->passRequests();
    QTRY_COMPARE(passed.items, (QStringList{"activate", "aevt/odoc /tmp/came.ics"}));
}

void TestBus::ownerReplacedDuringTheCall()
{
    // The owner leaves during the call without an answer, and a start that
    // waited for the name has it at once: the caller has met an owner that
    // has gone and tries again, rather than take the new owner for one that
    // does not answer.
    const QTemporaryDir dir;
    PrivateBus bus(dir.path());
    const QString problem = bus.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QProcess standIn;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    standIn.setProcessEnvironment(environment);
    standIn.start(QStringLiteral(BUS_STAND_IN), {QStringLiteral("leave")});
    QVERIFY(standIn.waitForReadyRead(60000));
    QCOMPARE(standIn.readLine(), QByteArray("ready\n"));
    const QDBusConnection next =
        QDBusConnection::connectToBus(bus.address(), QStringLiteral("next"));
    const auto disconnect = qScopeGuard([] {
        QDBusConnection::disconnectFromBus(QStringLiteral("next"));
        QDBusConnection::disconnectFromBus(QStringLiteral("calling"));
    });
    QCOMPARE(queueFor(next), QDBusConnectionInterface::ServiceQueued);

    ApplicationBus calling(QDBusConnection::connectToBus(bus.address(), QStringLiteral("calling")));
    QCOMPARE(calling.start(), ApplicationBus::Role::Secondary);
    QCOMPARE(calling.handOver({QUrl::fromLocalFile(QStringLiteral("/tmp/x.ics"))}),
             ApplicationBus::HandOver::NoOwner);
    QVERIFY(standIn.waitForFinished());
    QCOMPARE(next.interface()->serviceOwner(ApplicationBus::serviceName()).value(),
             next.baseService());
}

void TestBus::documentArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("documents"); // paths, and the URLs of other hosts

    const QString here = QDir::currentPath();
    QTest::newRow("relative") << QStringList{"work.ics"} << QStringList{here + "/work.ics"};
    QTest::newRow("full path") << QStringList{"/tmp/a b.ics"} << QStringList{"/tmp/a b.ics"};
    QTest::newRow("file URL") << QStringList{"file:///tmp/a%20b.ics"}
                              << QStringList{"/tmp/a b.ics"};
    QTest::newRow("file URL with the host localhost")
        << QStringList{"file://localhost/tmp/abs%20path/x%20y%25.ics"}
        << QStringList{"/tmp/abs path/x y%.ics"};
    QTest::newRow("relative file URL") << QStringList{"file:sub/a%20b.ics", "file:rel.ics"}
                                       << QStringList{here + "/sub/a b.ics", here + "/rel.ics"};
    // Schemes ignore letter case.
    QTest::newRow("scheme in capitals") << QStringList{"FILE:///tmp/x.ics", "File:rel.ics"}
                                        << QStringList{"/tmp/x.ics", here + "/rel.ics"};
    // Kept as they are, to be refused: not the files of the same paths here.
    QTest::newRow("file URLs of other hosts")
        << QStringList{"file://tmp/x/remote.ics", "file://otherhost/tmp/y%20z.ics"}
        << QStringList{"file://tmp/x/remote.ics", "file://otherhost/tmp/y z.ics"};
    QTest::newRow("empty left out") << QStringList{"", "/tmp/x"} << QStringList{"/tmp/x"};
}

void TestBus::documentArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, documents);
    QStringList shown;
    for (const QUrl &document : ::documentArguments(arguments))
        shown << (namesAnotherMachine(document) ? document.toString() : document.toLocalFile());
    QCOMPARE(shown, documents);
}

QTEST_GUILESS_MAIN(TestBus)
#include "tst_bus.moc"
