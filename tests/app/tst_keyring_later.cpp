#include "AppTestMain.h"
#include "MessageAnswers.h"
#include "PrivateKeyring.h"
#include "SettingsFile.h"
#include "TestMySql.h"
#include "TestSupport.h"
#include "wMessage.h"
#include "wPrefs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

// The MySQL password in a keyring that is locked when the program starts: the
// program goes on without it, reads it once the keyring is unlocked, and
// never loses it. Each start is a process of its own on a keyring of the
// test's own, against the test server.
class TestKeyringLater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void unlockedLaterIsReadBeforeAConnection();
    void testedThenCancelledKeepsThePassword();

private:
    // Runs a start of the program that does `steps` (see runSteps).
    QString start(const QString &steps, const std::function<void()> &atPause = {});

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PrivateKeyring> m_keyring;
    std::unique_ptr<TestDatabase> m_db;
};

namespace {

const QString service = QStringLiteral("orvanel-test-later");

// The child process: starts the program, runs `steps` and quits, printing
// what each step tells. Steps: "check" the connection check; "test" in the
// preferences a wrong password typed, "Test connection" and "Cancel";
// "pause" waits until the test lets it go on.
int runSteps(const QString &steps)
{
    MessageAnswers started;
    App::instance().Event_Open();
    std::printf("start=[%s] ", qPrintable(started.joined()));
    for (const QString &step : steps.split(u',', Qt::SkipEmptyParts)) {
        if (step == u"check") {
            std::printf("check=[%s] ", qPrintable(app().chkMySQL(true)));
        } else if (step == u"test") {
            QString result;
            const ModalWatch<wPrefs> preferences([&result](wPrefs *window) {
                window->prefMySQLpass()->setFocus();
                window->prefMySQLpass()->selectAll();
                QTest::keyClicks(window->prefMySQLpass(), QStringLiteral("wrong"));
                window->btnMySQLtest()->click();
                result = window->infoMySQLerror()->text();
                window->btnPrefCancel()->click();
            });
            App::instance()._Preferences_Action();
            std::printf("test=[%s] ", qPrintable(result));
        } else if (step == u"pause") {
            std::fflush(stdout);
            TestSupport::pauseChild();
        }
    }
    std::printf("password=[%s] known=%d ", qPrintable(app().MySQL[MySQLPassword]),
                int(app().passwordKnown));
    std::printf("quit=[%s]\n", qPrintable(messagesAtQuit()));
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
    TestSupport::writeFile(m_dir->filePath(QStringLiteral("config/orvanel-prefs.ini")),
                           content + '\n');
    const QString output = start(QString());
    QVERIFY2(output.startsWith(
                 QStringLiteral("start=[] password=[%1] known=1 quit=[]").arg(settings.password)),
             qPrintable(output));
}

void TestKeyringLater::cleanup()
{
    m_db.reset();
    m_keyring.reset();
    m_dir.reset();
}

QString TestKeyringLater::start(const QString &steps, const std::function<void()> &atPause)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_keyring->address());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_dir->filePath(QStringLiteral("config")));
    return TestSupport::runChild({QStringLiteral("--steps"), steps}, environment, atPause);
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
    QVERIFY2(output.contains(
                 QStringLiteral("] paused check=[] password=[%1] known=1 quit=[]\n").arg(password)),
             qPrintable(output));
    const QString next = start(QString());
    QVERIFY2(
        next.startsWith(QStringLiteral("start=[] password=[%1] known=1 quit=[]").arg(password)),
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
    QVERIFY2(
        next.startsWith(QStringLiteral("start=[] password=[%1] known=1 quit=[]").arg(password)),
        qPrintable(next));
    QVERIFY2(output.contains(QStringLiteral("test=[Access denied")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("password=[] known=0 quit=[]\n")), qPrintable(output));
}

int main(int argc, char **argv)
{
    FileTypes::_Initialize();
    App application(argc, argv, CredentialStore(service, 3000));
    if (argc == 3 && qstrcmp(argv[1], "--steps") == 0)
        return runSteps(QString::fromLocal8Bit(argv[2]));
    TestKeyringLater test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyring_later.moc"
