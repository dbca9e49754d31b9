#include "AppTestMain.h"
#include "MessageAnswers.h"
#include "TestSupport.h"
#include "Window1.h"
#include "wMessage.h"
#include "wPrefs.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

// A settings file that cannot be created, or that exists and cannot be read
// (no permission, a folder, a FIFO, a read error), is told at start-up, but
// only once the main window stands, and the program goes on with the default
// settings. One that cannot be read is never written: neither at quit nor by
// the preferences' "OK".
class TestStartProblem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toldAfterTheMainWindowOpens();
    void unreadableFileIsLeftAlone_data();
    void unreadableFileIsLeftAlone();
};

namespace {

// The messages of a step, and whether the main window stood when each showed.
struct StepMessages
{
    QList<bool> windowStood;
    MessageAnswers answers{[this](wMessage *) {
        windowStood.append(Window1::existing() && Window1::existing()->isVisible());
    }};
};

// The child process of unreadableFileIsLeftAlone: starts, presses "OK" in
// the preferences, quits, and prints the messages of each step.
int startOkAndQuit()
{
    StepMessages started;
    App::instance().Event_Open();
    std::printf("start=[%s] stood=%d columns=%d\n", qPrintable(started.answers.joined()),
                int(started.windowStood.value(0)),
                int(app().colStatus == QList<qint64>(EventColumnCount, 1)));
    MessageAnswers ok;
    const ModalWatch<wPrefs> preferences([](wPrefs *window) { window->btnPrefOk()->click(); });
    App::instance()._Preferences_Action();
    std::printf("ok=[%s]\n", qPrintable(ok.joined()));
    std::printf("quit=[%s]\n", qPrintable(messagesAtQuit()));
    return 0;
}

} // namespace

void TestStartProblem::toldAfterTheMainWindowOpens()
{
    StepMessages messages;
    App::instance().Event_Open();
    QCOMPARE(messages.windowStood, QList<bool>{true});
    const QString told = messages.answers.texts.value(0);
    QVERIFY2(told.contains(QStringLiteral("could not be created")), qPrintable(told));
    QCOMPARE(app().colStatus, QList<qint64>(EventColumnCount, 1));
}

void TestStartProblem::unreadableFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << "fifo"
                          << "Not a regular file";
    QTest::newRow("folder") << "folder"
                            << "Is a directory";
    QTest::newRow("no read permission") << "locked"
                                        << "Permission denied";
    QTest::newRow("read error") << "read error"
                                << "Input/output error";
}

void TestStartProblem::unreadableFileIsLeftAlone()
{
    // Each start in a process of its own; root's right to read any file is
    // taken from the one that meets a file without read permission.
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral(".config"));
    const QString path = config + QStringLiteral("/orvanel-prefs.ini");
    const QByteArray content = "0\n1.0.1\n.\n3.2\n\n[mysql]\n" +
                               SettingsFile::encodeValue(QStringLiteral("db.example")) + "\n\n";
    QStringList arguments = {QStringLiteral("--start-ok-and-quit")};
    if (kind == u"fifo") {
        QVERIFY(QDir().mkpath(config));
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"folder") {
        TestSupport::writeFile(path + QStringLiteral("/inside"), content);
    } else if (kind == u"locked") {
        TestSupport::writeFile(path, content);
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        if (geteuid() == 0)
            arguments.append(QStringLiteral("--without-file-access-override"));
    } else {
        // A file that opens but fails when read.
        QVERIFY(QDir().mkpath(config));
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path));
    }
    const QFileInfo before(path);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    const QString output = TestSupport::runChild(arguments, environment);

    const QString told = QStringLiteral("The settings file %1 could not be read: %2. The program "
                                        "starts with the default settings and leaves that file as "
                                        "it is: changes to the settings will not be saved.")
                             .arg(path, reason);
    QCOMPARE(output, QStringLiteral("start=[%1] stood=1 columns=1\nok=[]\nquit=[]\n").arg(told));
    const QFileInfo after(path);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.isFile(), before.isFile());
    QCOMPARE(after.permissions(), before.permissions());
    QCOMPARE(after.lastModified(), before.lastModified());
    if (kind == u"folder") {
        QCOMPARE(QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"inside"});
        QCOMPARE(TestSupport::readFile(path + QStringLiteral("/inside")), content);
    } else if (kind == u"locked") {
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(TestSupport::readFile(path), content);
    }
}

int main(int argc, char **argv)
{
    const QStringList arguments = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list.append(QString::fromLocal8Bit(argv[i]));
        return list;
    }();
    const bool child = arguments.value(0) == u"--start-ok-and-quit";
    if (child && arguments.contains(u"--without-file-access-override") &&
        !TestSupport::dropFileAccessOverride())
        return 2;
    QTemporaryDir dir;
    if (!child) {
        // The configuration folder is a plain file, so nothing can be created in it.
        const QString blocker = dir.filePath(QStringLiteral("config"));
        QFile(blocker).open(QIODevice::WriteOnly);
        qputenv("XDG_CONFIG_HOME", blocker.toLocal8Bit());
    }
    FileTypes::_Initialize();
    App application(argc, argv, CredentialStore(testCredentialService()));
    if (child)
        return startOkAndQuit();
    TestStartProblem test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_start_problem.moc"
