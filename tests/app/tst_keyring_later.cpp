#include "AppTestMain.h"
#include "ApplicationBus.h"
#include "MessageAnswers.h"
#include "PrivateKeyring.h"
#include "SettingsFile.h"
#include "TestMySql.h"
#include "TestSupport.h"
#include "Window1.h"
#include "wMessage.h"
#include "wPrefs.h"

#include <QCheckBox>
#include <QDBusConnectionInterface>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

// The MySQL password in a keyring that is locked, silent or missing when the
// program starts: the program goes on without it, reads it once the keyring
// is unlocked, never loses it, and never goes back to an older one. Each
// start is a process of its own on a keyring of the test's own, against the
// test server.
class TestKeyringLater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void unlockedLaterIsReadBeforeAConnection();
    void testedThenCancelledKeepsThePassword();
    void unlockedWhilePreferencesAreOpen_data();
    void unlockedWhilePreferencesAreOpen();
    void lockedAtStartThenOk_data();
    void lockedAtStartThenOk();
    void typedWithoutKeyringIsUsedAndTold();
    void activationWaitsForTheSettings();

private:
    // Runs a start of the program that does `steps` (see runSteps), on the
    // bus at `bus` (the keyring's when empty).
    QString start(const QString &steps, const std::function<void()> &atPause = {},
                  const QString &bus = {});
    QString settingsPath() const
    {
        return m_dir->filePath(QStringLiteral("config/orvanel-prefs.ini"));
    }
    QProcessEnvironment environment(const QString &bus) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PrivateKeyring> m_keyring;
    std::unique_ptr<TestDatabase> m_db;
};

namespace {

const QString service = QStringLiteral("orvanel-test-later");

// What a save tells when the keyring does not take a typed password, as a
// regular expression; the keyring's reason varies.
const QString typedNotStored =
    QStringLiteral("The MySQL password could not be saved in the keyring: [^\\]\\r\\n]+; it is "
                   "used until the program quits\\.");

// Opens the preferences and runs `act` in the window, which closes it.
void inPreferences(const std::function<void(wPrefs *)> &act)
{
    const ModalWatch<wPrefs> preferences(act);
    App::instance()._Preferences_Action();
}

// The child process: starts the program, runs `steps` and quits, printing
// what each step tells. Steps: "check" the connection check; "test" in the
// preferences a wrong password typed, "Test connection" and "Cancel";
// "untouched-test" the same with the password field left alone, and
// "paused-test" with a pause before "Test connection"; "type:TEXT" in the preferences the
// password TEXT typed (none: the field left alone) and "OK"; "pause" waits
// until the test lets it go on.
int runSteps(const QString &steps)
{
    // One watch answers every message; each step prints those of its own.
    MessageAnswers told;
    const auto toldSince = [&told](qsizetype before) {
        return told.texts.mid(before).join(u'|');
    };
    App::instance().Event_Open();
    std::printf("start=[%s] ", qPrintable(toldSince(0)));
    for (const QString &step : steps.split(u',', Qt::SkipEmptyParts)) {
        if (step == u"check") {
            std::printf("check=[%s] ",
                        qPrintable(app().chkMySQL(app().connectionSettings(), true)));
        } else if (step.endsWith(u"test")) {
            QString opened;
            QString result;
            QString field;
            inPreferences([&](wPrefs *window) {
                opened = window->prefMySQLpass()->text();
                if (step == u"test") {
                    window->prefMySQLpass()->setFocus();
                    window->prefMySQLpass()->selectAll();
                    QTest::keyClicks(window->prefMySQLpass(), QStringLiteral("wrong"));
                } else if (step == u"paused-test") {
                    std::fflush(stdout);
                    TestSupport::pauseChild();
                }
                window->btnMySQLtest()->click();
                result = window->infoMySQLerror()->text();
                field = window->prefMySQLpass()->text();
                window->btnPrefCancel()->click();
            });
            std::printf("opened=[%s] test=[%s] field=[%s] ", qPrintable(opened), qPrintable(result),
                        qPrintable(field));
        } else if (step.startsWith(u"type:")) {
            const qsizetype before = told.texts.size();
            inPreferences([&step](wPrefs *window) {
                if (step.size() > 5) {
                    window->prefMySQLpass()->setFocus();
                    window->prefMySQLpass()->selectAll();
                    QTest::keyClicks(window->prefMySQLpass(), step.mid(5));
                }
                window->btnPrefOk()->click();
            });
            std::printf("ok=[%s] ", qPrintable(toldSince(before)));
        } else if (step == u"pause") {
            std::fflush(stdout);
            TestSupport::pauseChild();
        }
    }
    std::printf("password=[%s] ", qPrintable(app().mySql().password));
    // Quitting as the program does.
    const qsizetype before = told.texts.size();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();
    std::printf("quit=[%s]\n", qPrintable(toldSince(before)));
    return 0;
}

// The child of activationWaitsForTheSettings: the program as the desktop
// starts it, on the session bus. Prints the main window's column boxes once
// the start and the requests held meanwhile are done.
int runFirstInstance()
{
    ApplicationBus bus(QDBusConnection::sessionBus());
    if (bus.start() != ApplicationBus::Role::Primary) {
        std::printf("the program's name on the bus is taken\n");
        return 1;
    }
    App::instance().takeRequestsFrom(bus);
    MessageAnswers started;
    App::instance().Event_Open();
    QString boxes;
    for (int column = 0; column < EventColumnCount; ++column)
        boxes += Window1::instance()->columnBox(column)->isChecked() ? u'1' : u'0';
    std::printf("start=[%s] boxes=[%s]\n", qPrintable(started.joined()), qPrintable(boxes));
    return 0;
}

} // namespace

void TestKeyringLater::init()
{
    SKIP_WITHOUT_MYSQL();
    m_dir = std::make_unique<QTemporaryDir>();
    m_keyring = std::make_unique<PrivateKeyring>(m_dir->path());
    const QString problem = m_keyring->start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QTRY_VERIFY_WITH_TIMEOUT(m_keyring->serves(), 10000);
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(
        m_db->createTable(QStringLiteral("t"), QStringLiteral("id INT PRIMARY KEY, title TEXT")));

    // An older settings file hands the password to the keyring at the first start.
    const MySqlSettings settings = m_db->settings(QStringLiteral("t"));
    QByteArray content = "0\n1\n,\n0.0\n\n[mysql]\n";
    for (const QString &value : settings.toTexts())
        content += SettingsFile::encodeValue(value) + '\n';
    TestSupport::writeFile(settingsPath(), content + '\n');
    const QString output = start(QString());
    QVERIFY2(
        output.startsWith(QStringLiteral("start=[] password=[%1] quit=[]").arg(settings.password)),
        qPrintable(output));
}

void TestKeyringLater::cleanup()
{
    m_db.reset();
    m_keyring.reset();
    m_dir.reset();
}

QProcessEnvironment TestKeyringLater::environment(const QString &bus) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       bus.isEmpty() ? m_keyring->address() : bus);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_dir->filePath(QStringLiteral("config")));
    return environment;
}

QString TestKeyringLater::start(const QString &steps, const std::function<void()> &atPause,
                                const QString &bus)
{
    return TestSupport::runChild({QStringLiteral("--steps"), steps}, environment(bus), atPause);
}

void TestKeyringLater::unlockedLaterIsReadBeforeAConnection()
{
    const QString password = m_db->settings(QStringLiteral("t")).password;
    QCOMPARE(m_keyring->lock(), QString());
    const QString output =
        start(QStringLiteral("pause,check"), [this] { QCOMPARE(m_keyring->unlock(), QString()); });
    QVERIFY2(output.startsWith(QStringLiteral("start=[The MySQL password cannot be read from the "
                                              "keyring or kept in it: The keyring is locked.\n")),
             qPrintable(output));
    // No restart: the check after the unlock connects with the stored password.
    QVERIFY2(
        output.contains(QStringLiteral("] paused check=[] password=[%1] quit=[]\n").arg(password)),
        qPrintable(output));
    const QString next = start(QString());
    QVERIFY2(next.startsWith(QStringLiteral("start=[] password=[%1] quit=[]").arg(password)),
             qPrintable(next));
}

void TestKeyringLater::testedThenCancelledKeepsThePassword()
{
    // The typed password holds only for the test; at quit the keyring
    // answers again and must keep what it holds.
    const QString password = m_db->settings(QStringLiteral("t")).password;
    QCOMPARE(m_keyring->lock(), QString());
    const QString output =
        start(QStringLiteral("test,pause"), [this] { QCOMPARE(m_keyring->unlock(), QString()); });
    const QString next = start(QString());
    QVERIFY2(next.startsWith(QStringLiteral("start=[] password=[%1] quit=[]").arg(password)),
             qPrintable(next));
    QVERIFY2(output.contains(QStringLiteral("opened=[] test=[Access denied")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("password=[] quit=[]\n")), qPrintable(output));
}

void TestKeyringLater::unlockedWhilePreferencesAreOpen_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("shownAtOpening"); // whether the opened window shows the password

    QTest::newRow("unlocked before the window opens") << "pause,untouched-test,check" << true;
    QTest::newRow("unlocked while the window is open") << "paused-test,check" << false;
}

void TestKeyringLater::unlockedWhilePreferencesAreOpen()
{
    // The window shows the password that the keyring gave meanwhile;
    // "Test connection" then "Cancel" leaves it in use for every later step.
    QFETCH(QString, steps);
    QFETCH(bool, shownAtOpening);
    const QString password = m_db->settings(QStringLiteral("t")).password;
    QCOMPARE(m_keyring->lock(), QString());
    const QString output = start(steps, [this] { QCOMPARE(m_keyring->unlock(), QString()); });
    QVERIFY2(output.contains(QStringLiteral("opened=[%1] test=[Connection successful!] "
                                            "field=[%2] check=[] password=[%2] quit=[]\n")
                                 .arg(shownAtOpening ? password : QString(), password)),
             qPrintable(output));
}

void TestKeyringLater::lockedAtStartThenOk_data()
{
    QTest::addColumn<QString>("typed"); // empty: the field is left alone
    QTest::addColumn<QString>("ok");    // what "OK" tells, as a regular expression
    QTest::addColumn<QString>("check"); // what the check after the unlock tells, likewise
    QTest::addColumn<bool>("replaced"); // false: the keyring keeps its password

    // The keyring, unlocked, is asked again and gives its password.
    QTest::newRow("not typed") << ""
                               << ""
                               << "" << false;
    // The locked keyring does not take it; unlocked, its older password
    // must not replace it before the check (which the server refuses); at
    // quit the keyring takes it.
    QTest::newRow("typed") << "new one " << typedNotStored << "Access denied [^\\]]+" << true;
}

void TestKeyringLater::lockedAtStartThenOk()
{
    // "OK" while the keyring could not be read: a password left alone must
    // not erase the keyring's; a typed one replaces it once the keyring
    // takes it.
    QFETCH(QString, typed);
    QFETCH(QString, ok);
    QFETCH(QString, check);
    QFETCH(bool, replaced);
    const QString password = m_db->settings(QStringLiteral("t")).password;
    QCOMPARE(m_keyring->lock(), QString());
    const QString output = start(QStringLiteral("type:") + typed + QStringLiteral(",pause,check"),
                                 [this] { QCOMPARE(m_keyring->unlock(), QString()); });
    const QRegularExpression told(
        QStringLiteral("\\] ok=\\[%1\\] paused check=\\[%2\\] password=\\[%3\\] quit=\\[\\]\n$")
            .arg(ok, check, QRegularExpression::escape(replaced ? typed : password)));
    QVERIFY2(told.match(output).hasMatch(), qPrintable(output));
    const QString next = start(QString());
    QVERIFY2(next.startsWith(
                 QStringLiteral("start=[] password=[%1] quit=[]").arg(replaced ? typed : password)),
             qPrintable(next));
}

void TestKeyringLater::typedWithoutKeyringIsUsedAndTold()
{
    // Without a Secret Service, over an older file's wrong password: the
    // typed one is used until the program quits, told at each save, and
    // never replaced by the older one.
    const MySqlSettings settings = m_db->settings(QStringLiteral("t"));
    QByteArray content = "0\n1\n,\n0.0\n\n[mysql]\n";
    MySqlSettings older = settings;
    older.password = QStringLiteral("oldpass");
    for (const QString &value : older.toTexts())
        content += SettingsFile::encodeValue(value) + '\n';
    TestSupport::writeFile(settingsPath(), content + '\n');
    const QString noBus = QStringLiteral("unix:path=/nonexistent");

    const QString output =
        start(QStringLiteral("type:") + settings.password + QStringLiteral(",check"), {}, noBus);
    const QRegularExpression expected(
        QStringLiteral("^start=\\[The MySQL password could not be saved in the keyring: [^\\]]+\\] "
                       "ok=\\[%1\\] check=\\[\\] password=\\[%2\\] quit=\\[%1\\]\n$")
            .arg(typedNotStored, QRegularExpression::escape(settings.password)));
    QVERIFY2(expected.match(output).hasMatch(), qPrintable(output));
    const QByteArray file = TestSupport::readFile(settingsPath());
    QVERIFY(!file.contains(SettingsFile::encodeValue(QStringLiteral("oldpass"))));
    QVERIFY(!file.contains(SettingsFile::encodeValue(settings.password)));

    const QString next = start(QString(), {}, noBus);
    QVERIFY2(next.contains(QStringLiteral(" password=[] quit=[]\n")), qPrintable(next));
}

void TestKeyringLater::activationWaitsForTheSettings()
{
    // The settings read waits for a frozen keyring; a second start of the
    // real program asks the running one to show itself meanwhile. The main
    // window must be built from the settings, not from the empty state
    // before them.
    QByteArrayList lines = TestSupport::readFile(settingsPath()).split('\n');
    lines[1] = "1.0.1.0.1.0.1.0.1.0.1";
    TestSupport::writeFile(settingsPath(), lines.join('\n'));
    m_keyring->setFrozen(true);
    QProcess first;
    first.setProcessEnvironment(environment({}));
    first.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-instance")});
    QVERIFY(first.waitForStarted());
    {
        // The program takes its name on the bus right before it reads the settings.
        const QDBusConnection bus =
            QDBusConnection::connectToBus(m_keyring->address(), QStringLiteral("activation"));
        QTRY_VERIFY_WITH_TIMEOUT(
            bus.interface()->isServiceRegistered(ApplicationBus::serviceName()).value() ||
                first.state() == QProcess::NotRunning,
            20000);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("activation"));

    QProcess second;
    second.setProcessEnvironment(environment({}));
    second.start(QStringLiteral(ORVANEL_PROGRAM), QStringList());
    const bool handedOver = second.waitForFinished(30000);
    if (!handedOver)
        second.kill();
    m_keyring->setFrozen(false);
    QVERIFY(first.waitForFinished(60000));
    const QString output = QString::fromUtf8(first.readAllStandardOutput());
    QVERIFY2(handedOver, qPrintable(output));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(output, QStringLiteral("start=[] boxes=[10101010101]\n"));
}

int main(int argc, char **argv)
{
    FileTypes::_Initialize();
    const bool firstInstance = argc == 2 && qstrcmp(argv[1], "--first-instance") == 0;
    // The first instance waits as long as the keyring stays frozen.
    App application(argc, argv, CredentialStore(service, firstInstance ? 60000 : 3000));
    if (argc == 3 && qstrcmp(argv[1], "--steps") == 0)
        return runSteps(QString::fromLocal8Bit(argv[2]));
    if (firstInstance)
        return runFirstInstance();
    TestKeyringLater test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyring_later.moc"
