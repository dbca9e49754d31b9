#include "AppTestMain.h"
#include "CsvTable.h"
#include "EventListView.h"
#include "FirstInstance.h"
#include "MatchEntry.h"
#include "MenuBar1.h"
#include "MessageAnswers.h"
#include "ModalDriver.h"
#include "ModalWatch.h"
#include "PrivateKeyring.h"
#include "SecondStart.h"
#include "TestMySql.h"
#include "TestSupport.h"
#include "Window1.h"
#include "tst_update_check_server.h"
#include "wAbout.h"
#include "wCalendar.h"
#include "wMessage.h"
#include "wMySQL.h"
#include "wPrefs.h"

#include <QDBusConnectionInterface>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace std::chrono_literals;

// What later starts of the real program hand over while this one, the first
// instance on a private session bus, shows a modal window or waits in a
// handler: nothing runs inside the window or the handler; the requests run in
// the order they came once the last modal window has closed and its handler
// has ended, and a request to show the program gives the open window the
// focus back meanwhile. The program's keyring is one of the test's own.
class TestHeldRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void waitsForTheModalWindow_data();
    void waitsForTheModalWindow();
    void messagesInTurn();
    void csvExportWritesTheListItBegan();
    void mySqlExportWritesTheListItBegan();
    void mySqlExportWaitingOnTheKeyringKeepsItsList();
    void activationUnminimises_data();
    void activationUnminimises();
    void runsDuringTheUpdateCheck();
    // Last: the program quits.
    void quitRunsTheRequestsAnsweredBefore();

private:
    // Hands `files` over by a later start of the real program (none: only
    // shows this one). True once that start has ended with 0 and this
    // program has taken the request, whether it ran or waits.
    bool handOver(const QStringList &files);
    QString calendar(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    // The first calendar, listed.
    void listFirst();

    QTemporaryDir m_dir;
    std::optional<PrivateKeyring> m_keyring;
    FirstInstance m_first{QStringLiteral("first")};
};

namespace {

Window1 *window()
{
    return Window1::instance();
}

int rows()
{
    return window()->Listbox1()->list()->rowCount();
}

// What the list shows.
QString listed()
{
    return window()->windowTitle() + QStringLiteral(", ") + QString::number(rows()) +
           QStringLiteral(" rows");
}

// Runs `act` from the event loop, as a click runs its handler, and waits
// until it has returned.
void fromEventLoop(const std::function<void()> &act)
{
    bool returned = false;
    QTimer::singleShot(0, qApp, [&] {
        act();
        returned = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(returned, 60000);
}

QString cannotOpen(const QString &path)
{
    return QStringLiteral("The calendar file %1 could not be opened: No such file or directory")
        .arg(path);
}

// What a modal window shows: its title and, for a message, its text and
// buttons.
QString shownIn(QWidget *window)
{
    QString shown = window->windowTitle();
    if (auto *message = qobject_cast<wMessage *>(window)) {
        shown += u'|' + message->StaticText1()->text();
        for (const QPushButton *button : {message->PushButton1(), message->PushButton2()}) {
            if (button->isVisible())
                shown += u'|' + button->text();
        }
    }
    return shown;
}

} // namespace

void TestHeldRequests::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QSKIP("dbus-daemon is not installed: the bus route cannot be tested");
    // Before anything of this process reaches the session bus: the keyring
    // that a test freezes.
    if (!QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()) {
        m_keyring.emplace(m_dir.filePath(QStringLiteral("keyring")));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("keyring"))));
        const QString problem = m_keyring->start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY_WITH_TIMEOUT(m_keyring->serves(), 10000);
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_keyring->address().toUtf8());
    }
    const QString problem = m_first.startProgram();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    TestSupport::writeFile(calendar("first.ics"), TestSupport::numberedEvents(3, "first"));
    TestSupport::writeFile(calendar("second.ics"), TestSupport::numberedEvents(2, "second"));
}

void TestHeldRequests::init()
{
    // A request that ran inside a message would show its text there.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Recursive call")));
    app().setMySql(MySqlSettings());
    app().MySQLmatch.clear();
    applyMatchStartValues(app().MySQLmatch);
}

bool TestHeldRequests::handOver(const QStringList &files)
{
    bool taken = false;
    QObject context;
    if (files.isEmpty())
        connect(m_first.bus(), &ApplicationBus::activateRequested, &context, [&] { taken = true; });
    else
        connect(m_first.bus(), &ApplicationBus::appleEventReceived, &context,
                [&] { taken = true; });
    SecondStart later(files, m_first.laterStart());
    return QTest::qWaitFor([&] { return later.ended() && taken; }, 20000) && later.exitCode() == 0;
}

void TestHeldRequests::listFirst()
{
    App::instance().Event_OpenDocument(calendar("first.ics"));
    QCOMPARE(listed(), QStringLiteral("first.ics, 3 rows"));
}

void TestHeldRequests::waitsForTheModalWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("message") << "message";
    QTest::newRow("update offer") << "update offer";
    QTest::newRow("open dialog") << "open dialog";
    QTest::newRow("Preferences") << "preferences";
    QTest::newRow("date picker") << "date picker";
    QTest::newRow("About") << "about";
}

void TestHeldRequests::waitsForTheModalWindow()
{
    QFETCH(QString, kind);
    listFirst();
    std::optional<LocalUpdateServer> server;
    if (kind == u"update offer") {
        server.emplace(QStringList{"--body", QStringLiteral("document.write('v4.6');")});
        QVERIFY(server->isRunning());
    }

    QString before;
    QString during;
    const ModalWatch<QWidget> watch([&](QWidget *modal) {
        before = shownIn(modal);
        // Both minimised meanwhile.
        window()->showMinimized();
        modal->showMinimized();
        QVERIFY(handOver({calendar("second.ics")}));
        // Nothing ran inside it, and it is back with the focus.
        during = listed();
        QCOMPARE(QApplication::activeModalWidget(), modal);
        QCOMPARE(shownIn(modal), before);
        QVERIFY(!modal->isMinimized());
        QVERIFY(!window()->isMinimized());
        QTRY_COMPARE(QApplication::activeWindow(), modal);
        // The update offer is answered with "Cancel".
        if (auto *message = qobject_cast<wMessage *>(modal))
            (message->PushButton2()->isVisible() ? message->PushButton2() : message->PushButton1())
                ->click();
        else if (auto *dialog = qobject_cast<QFileDialog *>(modal))
            dialog->reject();
        else if (auto *preferences = qobject_cast<wPrefs *>(modal))
            preferences->btnPrefCancel()->click();
        else
            modal->close();
    });
    fromEventLoop([&] {
        if (kind == u"message")
            QTest::mouseClick(window()->btnExportMySQL(), Qt::LeftButton);
        else if (kind == u"update offer")
            App::instance().updateCheck(server->address());
        else if (kind == u"open dialog")
            MenuBar1::instance()->item(QStringLiteral("FileOpen"))->trigger();
        else if (kind == u"preferences")
            MenuBar1::instance()->item(QStringLiteral("Preferences"))->trigger();
        else if (kind == u"date picker")
            QTest::mouseClick(window()->PushButton2(), Qt::LeftButton);
        else
            MenuBar1::instance()->item(QStringLiteral("HelpAboutOrvanel"))->trigger();
    });
    QVERIFY(watch.seen());
    QCOMPARE(during, QStringLiteral("first.ics, 3 rows"));
    // Then the request runs.
    QTRY_COMPARE(listed(), QStringLiteral("second.ics, 2 rows"));
    QCOMPARE(app().file, calendar("second.ics"));
}

void TestHeldRequests::messagesInTurn()
{
    // Two calendars that are gone: each reason in a message of its own, in
    // the order the requests came.
    listFirst();
    QStringList texts;
    const ModalWatch<wMessage> messages(
        [&](wMessage *message) {
            texts << message->StaticText1()->text();
            if (texts.size() == 1) {
                QVERIFY(handOver({calendar("gone-b.ics")}));
                QCOMPARE(message->StaticText1()->text(), texts.constFirst());
                QCOMPARE(QApplication::activeModalWidget(), message);
            }
            message->PushButton1()->click();
        },
        ModalWatch<wMessage>::Every);
    QVERIFY(handOver({calendar("gone-a.ics")}));
    QTRY_COMPARE(texts.size(), 2);
    QCOMPARE(texts,
             (QStringList{cannotOpen(calendar("gone-a.ics")), cannotOpen(calendar("gone-b.ics"))}));
    QCOMPARE(app().file, calendar("gone-b.ics"));
}

void TestHeldRequests::csvExportWritesTheListItBegan()
{
    listFirst();
    const Table firstRows = modelTable(*window()->Listbox1()->model());
    ModalDriver driver;
    driver.inspectSaveDialog = [&](QFileDialog *dialog) {
        QVERIFY(handOver({calendar("second.ics")}));
        QCOMPARE(listed(), QStringLiteral("first.ics, 3 rows"));
        // Saved under the name suggested.
        driver.target = dialog->selectedFiles().value(0);
    };
    fromEventLoop(
        [&] { driver.run([] { QTest::mouseClick(window()->btnExportCSV(), Qt::LeftButton); }); });
    QCOMPARE(driver.saveDialogs, 1);
    QVERIFY2(QFileInfo(driver.target).fileName().endsWith(QStringLiteral("_first.ics_export.csv")),
             qPrintable(driver.target));
    QCOMPARE(driver.messages, QStringList{QStringLiteral("Export to CSV successful!")});
    QCOMPARE(readCsv(TestSupport::readFile(driver.target)), firstRows);
    QTRY_COMPARE(listed(), QStringLiteral("second.ics, 2 rows"));
}

void TestHeldRequests::mySqlExportWritesTheListItBegan()
{
    SKIP_WITHOUT_MYSQL();
    TestDatabase db;
    QVERIFY(db.createTable("t", "n int auto_increment primary key, title text, code varchar(60)"));
    app().setMySql(db.settings(QStringLiteral("t")));
    app().MySQLmatch[Summary] = QStringLiteral("1:title (text)");
    // A static value for the first extra field: the export window opens.
    app().MySQLmatch[MatchExtraField1] =
        MatchEntry({"2", "code (varchar(60))", "Code", "7 - Room A"}).text();
    listFirst();

    ModalDriver driver;
    int exportWindows = 0;
    driver.answerOther = [&](QWidget *modal) {
        auto *exportWindow = qobject_cast<wMySQL *>(modal);
        QVERIFY(exportWindow);
        ++exportWindows;
        QVERIFY(handOver({calendar("second.ics")}));
        QCOMPARE(listed(), QStringLiteral("first.ics, 3 rows"));
        QTest::mouseClick(exportWindow->btnExportMySQL(), Qt::LeftButton);
    };
    fromEventLoop(
        [&] { driver.run([] { QTest::mouseClick(window()->btnExportMySQL(), Qt::LeftButton); }); });
    QCOMPARE(exportWindows, 1);
    QCOMPARE(driver.messages, QStringList{QStringLiteral("Export to MySQL successful!")});
    QCOMPARE(db.texts("t", {"title", "code"}, "n"),
             (QList<QStringList>{{"first 1", "7"}, {"first 2", "7"}, {"first 3", "7"}}));
    QTRY_COMPARE(listed(), QStringLiteral("second.ics, 2 rows"));
}

void TestHeldRequests::mySqlExportWaitingOnTheKeyringKeepsItsList()
{
    // The keyring that was locked when the settings were read is asked again
    // at the export, and does not answer until the request has come: the
    // request waits for the export, which writes the list that stood when it
    // began.
    if (!m_keyring)
        QSKIP("gnome-keyring-daemon is not installed: a keyring of the test's own cannot run");
    QCOMPARE(CredentialStore(testCredentialService()).writePassword(QStringLiteral("pw")),
             QString());
    QCOMPARE(m_keyring->lock(), QString());
    App::instance().Preferences(QStringLiteral("R"));
    const auto unlock = qScopeGuard([this] {
        m_keyring->setFrozen(false);
        QCOMPARE(m_keyring->unlock(), QString());
        App::instance().Preferences(QStringLiteral("R"));
    });
    listFirst();

    m_keyring->setFrozen(true);
    QObject context;
    connect(m_first.bus(), &ApplicationBus::appleEventReceived, &context,
            [this] { m_keyring->setFrozen(false); });
    std::optional<SecondStart> later;
    QString listedAtTheEnd;
    const MessageAnswers messages([&](wMessage *) { listedAtTheEnd = listed(); });
    fromEventLoop([&] {
        later.emplace(QStringList{calendar("second.ics")}, m_first.laterStart());
        // As a click runs it, straight from the event loop.
        window()->btnExportMySQL()->click();
    });
    QCOMPARE(messages.texts.size(), 1);
    QCOMPARE(listedAtTheEnd, QStringLiteral("first.ics, 3 rows"));
    QTRY_COMPARE(listed(), QStringLiteral("second.ics, 2 rows"));
    QVERIFY(later->waitForEnd(60s));
    QCOMPARE(later->exitCode(), 0);
}

void TestHeldRequests::activationUnminimises_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("maximised");
    QTest::newRow("without a file") << QStringList{} << false;
    QTest::newRow("with a file") << QStringList{"second.ics"} << false;
    QTest::newRow("maximised, with a file") << QStringList{"second.ics"} << true;
}

void TestHeldRequests::activationUnminimises()
{
    QFETCH(QStringList, files);
    QFETCH(bool, maximised);
    for (QString &file : files)
        file = calendar(file.toUtf8().constData());
    listFirst();
    const auto restore = qScopeGuard([] { window()->showNormal(); });
    if (maximised) {
        window()->showMaximized();
        QTRY_VERIFY(window()->isMaximized());
    }
    window()->showMinimized();
    QTRY_VERIFY(window()->isMinimized());
    QVERIFY(handOver(files));
    QTRY_VERIFY(!window()->isMinimized());
    QVERIFY(window()->isVisible());
    // Back as it was before.
    QCOMPARE(window()->isMaximized(), maximised);
    QTRY_COMPARE(QApplication::activeWindow(), window());
    QCOMPARE(app().file, files.isEmpty() ? calendar("first.ics") : files.constFirst());
}

void TestHeldRequests::runsDuringTheUpdateCheck()
{
    // As the main window's handlers do, while the check waits for a server
    // that never answers; the server ends the wait once the list changed.
    listFirst();
    std::optional<LocalUpdateServer> server(std::in_place,
                                            QStringList{"--mode", QStringLiteral("silent")});
    QVERIFY(server->isRunning());
    const int inactivity = App::instance().updateCheckInactivityMs();
    const auto restore =
        qScopeGuard([inactivity] { App::instance().setUpdateCheckInactivityMs(inactivity); });
    App::instance().setUpdateCheckInactivityMs(60000);
    bool returned = false;
    std::optional<bool> listedDuringWait;
    const QMetaObject::Connection rebuilt =
        connect(window()->Listbox1()->list(), &QAbstractItemModel::modelReset, this, [&] {
            if (app().file == calendar("second.ics") && !listedDuringWait) {
                listedDuringWait = !returned;
                server.reset();
            }
        });
    std::optional<SecondStart> later;
    fromEventLoop([&] {
        // Started once the check waits.
        QTimer::singleShot(0, qApp, [&] {
            later.emplace(QStringList{calendar("second.ics")}, m_first.laterStart());
        });
        App::instance().updateCheck(server->address());
        returned = true;
    });
    disconnect(rebuilt);
    QVERIFY(listedDuringWait.value_or(false));
    QVERIFY(later && later->waitForEnd(20s));
    QCOMPARE(later->exitCode(), 0);
}

void TestHeldRequests::quitRunsTheRequestsAnsweredBefore()
{
    // A later start has had its answer, and ended with 0, while a handler
    // held its request; the handler then quits. The request runs before the
    // program ends, and the bus lets go of the name once it has.
    listFirst();
    QString fileAtClose;
    bool nameHeldAtClose = true;
    connect(qApp, &QCoreApplication::aboutToQuit, this, [&] {
        fileAtClose = app().file;
        nameHeldAtClose = QDBusConnection(QStringLiteral("first"))
                              .interface()
                              ->isServiceRegistered(ApplicationBus::serviceName())
                              .value();
    });
    bool handedOver = false;
    QTimer::singleShot(0, qApp, [&] {
        handedOver = handOver({calendar("second.ics")});
        QCOMPARE(listed(), QStringLiteral("first.ics, 3 rows"));
        QCoreApplication::quit();
    });
    QCOMPARE(App::instance().exec(), 0);
    QVERIFY(handedOver);
    QCOMPARE(fileAtClose, calendar("second.ics"));
    QVERIFY(!nameHeldAtClose);
    // No main window made during the shutdown.
    QVERIFY(!Window1::existing());
}

ORVANEL_APP_TEST_MAIN_WITH(TestHeldRequests, CredentialStore(testCredentialService(), 60000))
#include "tst_held_requests.moc"
