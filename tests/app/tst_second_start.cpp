#include "AppTestMain.h"
#include "ApplicationBus.h"
#include "EventListView.h"
#include "FirstInstance.h"
#include "MenuBar1.h"
#include "MessageAnswers.h"
#include "PrivateBus.h"
#include "SecondStart.h"
#include "TestSupport.h"
#include "Window1.h"
#include "wMessage.h"
#include "wPrefs.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace std::chrono_literals;

// A second start of the real program hands its file to this one, the first
// instance on a private session bus, and is gone at once, whatever the file
// and whatever this one is doing meanwhile: what the file then needs (a
// message, a long rebuild) happens here later. A running program that does
// not answer at all gets no second window beside it.
class TestSecondStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void handsOverAtOnce_data();
    void handsOverAtOnce();
    void handsOverWhileBusy_data();
    void handsOverWhileBusy();
    void handsOverEveryFile();
    void stoppedProgramGetsNoSecondWindow();
    // Last: the program quits.
    void quitRunsTheRequestOnItsWay();

private:
    // The calendar whose rebuild takes long, written at its first use.
    QString largeCalendar();

    QTemporaryDir m_dir;
    QString m_large;
    FirstInstance m_first{QStringLiteral("first")};
};

namespace {

using Clock = SecondStart::Clock;
constexpr int largeEvents = 1500000;

int mainWindows()
{
    int windows = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        windows += qobject_cast<Window1 *>(window) && window->isVisible() ? 1 : 0;
    return windows;
}

const EventListModel *listModel()
{
    return Window1::instance()->Listbox1()->list();
}

} // namespace

void TestSecondStart::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QSKIP("dbus-daemon is not installed: the bus route cannot be tested");
    const QString problem = m_first.startProgram();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    TestSupport::writeFile(m_dir.filePath(QStringLiteral("first.ics")),
                           TestSupport::numberedEvents(3));
    TestSupport::writeFile(m_dir.filePath(QStringLiteral("second.ics")),
                           TestSupport::numberedEvents(2));
}

QString TestSecondStart::largeCalendar()
{
    if (!m_large.isEmpty())
        return m_large;
    QByteArray text = "BEGIN:VCALENDAR\n";
    text.reserve(qsizetype(largeEvents) * 96);
    for (int i = 0; i < largeEvents; ++i) {
        const QByteArray day = QByteArray::number(2000 + i % 50) + '0' +
                               QByteArray::number(1 + i % 9) + QByteArray::number(10 + i % 18);
        text += "BEGIN:VEVENT\nDTSTART:" + day + "T090000\nDTEND:" + day +
                "T103000\nSUMMARY:event " + QByteArray::number(i) + "\nEND:VEVENT\n";
    }
    const QString path = m_dir.filePath(QStringLiteral("large.ics"));
    TestSupport::writeFile(path, text + "END:VCALENDAR\n");
    m_large = path;
    return path;
}

void TestSecondStart::handsOverAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // empty: listed
    QTest::newRow("missing file") << "missing"
                                  << "No such file or directory";
    QTest::newRow("folder") << "folder"
                            << "Is a directory";
    QTest::newRow("calendar whose rebuild takes long") << "large" << QString();
}

void TestSecondStart::handsOverAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QString path = m_dir.filePath(kind + QStringLiteral(".ics"));
    if (kind == u"folder")
        QVERIFY(QDir(m_dir.path()).mkpath(kind + QStringLiteral(".ics")));
    else if (kind == u"large")
        path = largeCalendar();

    std::optional<Clock::time_point> listed;
    const EventListModel *model = listModel();
    const QMetaObject::Connection rebuilt = connect(model, &QAbstractItemModel::modelReset, [&] {
        if (model->rowCount() > 0)
            listed = Clock::now();
    });
    SecondStart second({path}, m_first.laterStart());
    // A message is answered once the second start has ended: a hand-over
    // that waited for the answer would meet the hand-over's bound instead
    // and end with 1.
    std::optional<bool> endedWhileShown;
    const MessageAnswers messages([&](wMessage *) {
        endedWhileShown = QTest::qWaitFor([&second] { return second.ended(); }, 60000);
    });
    QTRY_VERIFY_WITH_TIMEOUT(
        second.ended() && (reason.isEmpty() ? bool(listed) : !messages.texts.isEmpty()), 60000);
    disconnect(rebuilt);
    const QStringList &told = messages.texts;

    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(endedWhileShown, reason.isEmpty() ? std::optional<bool>() : std::optional(true));
    if (reason.isEmpty()) {
        // Gone while the list was still being rebuilt.
        QVERIFY(second.endedAt() < *listed);
        QCOMPARE(model->rowCount(), largeEvents);
        QCOMPARE(app().file, path);
    } else {
        QCOMPARE(
            told,
            QStringList{
                QStringLiteral("The calendar file %1 could not be opened: %2").arg(path, reason)});
    }
    QCOMPARE(mainWindows(), 1);
}

void TestSecondStart::handsOverWhileBusy_data()
{
    // What keeps this program's main thread from its event loop while the
    // second start hands over.
    QTest::addColumn<QString>("busy");
    QTest::newRow("Test connection on a server that never answers") << "test connection";
    QTest::newRow("Export to MySQL on a server that never answers") << "export";
    QTest::newRow("rebuild of a large calendar") << "rebuild";
}

void TestSecondStart::handsOverWhileBusy()
{
    QFETCH(QString, busy);
    const QString first = m_dir.filePath(QStringLiteral("first.ics"));
    const QString second = m_dir.filePath(QStringLiteral("second.ics"));
    const QString large = busy == u"rebuild" ? largeCalendar() : QString();
    App::instance().Event_OpenDocument(first);
    QCOMPARE(listModel()->rowCount(), 3);
    // Takes connections and never sends the server's greeting.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const MySqlSettings silentServer{
        "127.0.0.1", QString::number(silent.serverPort()), "user", "secret", "db", "t"};
    app().setMySql(busy == u"export" ? silentServer : MySqlSettings());
    app().MySQLmatch.clear();
    applyMatchStartValues(app().MySQLmatch);

    std::optional<SecondStart> later;
    const auto startLater = [&] {
        later.emplace(QStringList{second}, m_first.laterStart());
    };
    QString seen; // what showed that the program waited
    bool endedWhileFrozen = false;
    // When the step that keeps this program busy ended.
    std::optional<Clock::time_point> busyEnded;
    const MessageAnswers messages([&](wMessage *) {
        if (!busyEnded)
            busyEnded = Clock::now();
    });
    const ModalWatch<wPrefs> preferences([&](wPrefs *window) {
        window->prefMySQLserver()->setText(silentServer.server);
        window->prefMySQLport()->setText(silentServer.port);
        window->prefMySQLuser()->setText(silentServer.user);
        // Typed, as only a typed password counts.
        QTest::keyClicks(window->prefMySQLpass(), silentServer.password);
        window->prefMySQLdb()->setText(silentServer.database);
        window->prefMySQLtable()->setText(silentServer.table);
        startLater();
        QTest::mouseClick(window->btnMySQLtest(), Qt::LeftButton);
        busyEnded = Clock::now();
        seen = window->infoMySQLerror()->text();
        // The request waits for the window.
        QCOMPARE(app().file, first);
        window->btnPrefCancel()->click();
    });
    const QMetaObject::Connection frozen =
        connect(listModel(), &QAbstractItemModel::modelAboutToBeReset, this, [&] {
            // Inside the rebuild, this thread waits for the second start
            // without looking at its events.
            if (app().file == large && later)
                endedWhileFrozen = later->waitForEnd(60s);
        });
    bool returned = false;
    // From the event loop, as the user's click runs a handler.
    QTimer::singleShot(0, [&] {
        if (busy == u"test connection") {
            MenuBar1::instance()->item(QStringLiteral("Preferences"))->trigger();
        } else if (busy == u"export") {
            startLater();
            QTest::mouseClick(Window1::instance()->btnExportMySQL(), Qt::LeftButton);
            seen = messages.joined();
        } else {
            startLater();
            App::instance().Event_OpenDocument(large);
            seen = QString::number(listModel()->rowCount());
        }
        returned = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(returned, 60000);
    disconnect(frozen);
    QVERIFY(later);
    QVERIFY(later->waitForEnd(20s));

    // Answered, and gone before the busy step ended: with the answer left
    // to the main thread it would end after it, or meet the hand-over's
    // bound and end with 1.
    QCOMPARE(later->exitCode(), 0);
    if (busy == u"rebuild") {
        QVERIFY(endedWhileFrozen);
        QCOMPARE(seen, QString::number(largeEvents));
    } else {
        QVERIFY2(seen.contains(QStringLiteral("Lost connection")), qPrintable(seen));
        QVERIFY(busyEnded);
        QVERIFY(later->endedAt() < *busyEnded);
    }
    // Then the request has run, in the one main window.
    QTRY_COMPARE(app().file, second);
    QCOMPARE(listModel()->rowCount(), 2);
    QCOMPARE(mainWindows(), 1);
}

void TestSecondStart::handsOverEveryFile()
{
    // Each file of a second start is listed in its turn, as those of a first
    // start are; a file: URL of another machine is refused in its turn, with
    // a message that names it.
    const QStringList names{"rel.ics", "a b.ics", "q?x.ics"};
    for (int i = 0; i < names.size(); ++i)
        TestSupport::writeFile(m_dir.filePath(names[i]), TestSupport::numberedEvents(i + 1));
    const QString remote = QStringLiteral("file://tmp/x/remote.ics");
    QStringList seen;
    const EventListModel *model = listModel();
    const QMetaObject::Connection rebuilt = connect(model, &QAbstractItemModel::modelReset, [&] {
        seen << QStringLiteral("%1, %2 rows")
                    .arg(QFileInfo(app().file).fileName(), QString::number(model->rowCount()));
    });
    const MessageAnswers messages(
        [&](wMessage *message) { seen << message->StaticText1()->text(); });
    SecondStart second(
        {m_dir.filePath(names[0]), m_dir.filePath(names[1]), remote, m_dir.filePath(names[2])},
        m_first.laterStart());
    QVERIFY(second.waitForEnd(60s));
    QCOMPARE(second.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(
        seen,
        (QStringList{"rel.ics, 1 rows", "a b.ics, 2 rows",
                     "The calendar file file://tmp/x/remote.ics could not be opened: its host tmp "
                     "is not this machine",
                     "q?x.ics, 3 rows"}),
        60000);
    disconnect(rebuilt);
    QCOMPARE(mainWindows(), 1);
}

void TestSecondStart::stoppedProgramGetsNoSecondWindow()
{
    // The real program on a bus of its own, stopped by SIGSTOP.
    QTemporaryDir dir;
    PrivateBus bus(dir.path());
    const QString problem = bus.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), dir.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral(".config")));
    QProcess running;
    running.setProcessEnvironment(environment);
    running.setProcessChannelMode(QProcess::ForwardedChannels);
    running.start(QStringLiteral(ORVANEL_PROGRAM), {m_dir.filePath(QStringLiteral("first.ics"))});
    QVERIFY(running.waitForStarted());
    const auto stop = qScopeGuard([&] {
        kill(pid_t(running.processId()), SIGCONT);
        running.terminate();
        running.waitForFinished();
        QDBusConnection::disconnectFromBus(QStringLiteral("watch"));
    });
    const QDBusConnection watch =
        QDBusConnection::connectToBus(bus.address(), QStringLiteral("watch"));
    QTRY_VERIFY_WITH_TIMEOUT(
        watch.interface()->isServiceRegistered(ApplicationBus::serviceName()).value(), 20000);

    QCOMPARE(kill(pid_t(running.processId()), SIGSTOP), 0);
    SecondStart second({m_dir.filePath(QStringLiteral("second.ics"))}, environment);
    // Stopped for 20 s at most, twice the hand-over's bound: a start that
    // waited longer would then have its answer and end with 0.
    second.waitForEnd(20s);
    QCOMPARE(kill(pid_t(running.processId()), SIGCONT), 0);
    // Its own window would keep it running.
    QVERIFY2(second.waitForEnd(60s), "the second start still runs");
    QVERIFY(second.exitCode() != 0);
    const QString told = second.output();
    QVERIFY2(told.contains(QStringLiteral("orvanel: The running program does not answer (it may be "
                                          "stopped); no second window is opened.\n")),
             qPrintable(told));

    // Going on, the program answers again: within the hand-over's bound.
    SecondStart third({}, environment);
    QVERIFY(third.waitForEnd(60s));
    QCOMPARE(third.exitCode(), 0);
    QCOMPARE(running.state(), QProcess::Running);
}

void TestSecondStart::quitRunsTheRequestOnItsWay()
{
    // This program's main thread waits without looking at its events while
    // a later start has its answer, and then quits: the request, answered
    // but not yet taken, is listed before the program ends, and no main
    // window is made during the shutdown.
    const QString second = m_dir.filePath(QStringLiteral("second.ics"));
    App::instance().Event_OpenDocument(m_dir.filePath(QStringLiteral("first.ics")));
    QString fileAtClose;
    connect(qApp, &QCoreApplication::aboutToQuit, this, [&] { fileAtClose = app().file; });
    std::optional<SecondStart> later;
    bool ended = false;
    QTimer::singleShot(0, qApp, [&] {
        later.emplace(QStringList{second}, m_first.laterStart());
        ended = later->waitForEnd(60s);
        QCoreApplication::quit();
    });
    QCOMPARE(App::instance().exec(), 0);
    QVERIFY(ended);
    QCOMPARE(later->exitCode(), 0);
    QCOMPARE(fileAtClose, second);
    QVERIFY(!Window1::existing());
}

ORVANEL_APP_TEST_MAIN(TestSecondStart)
#include "tst_second_start.moc"
