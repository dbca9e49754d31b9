#include "AppTestMain.h"
#include "ApplicationBus.h"
#include "EventListView.h"
#include "FirstInstance.h"
#include "MessageAnswers.h"
#include "TestSupport.h"
#include "Window1.h"
#include "wMessage.h"

#include <QDBusConnection>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// A second start of the real program hands its file to this one, the first
// instance on a private session bus, and is gone at once, whatever the file:
// what the file then needs (a message, a long rebuild) happens here later.
class TestSecondStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void handsOverAtOnce_data();
    void handsOverAtOnce();

private:
    QTemporaryDir m_dir;
    FirstInstance m_first{QStringLiteral("first")};
};

namespace {

using Clock = std::chrono::steady_clock;
constexpr int largeEvents = 1500000;

// The real program started with `arguments` in `environment`; a thread of its
// own waits for its end, so that the moment it ended is known even while
// this process is busy.
class SecondStart
{
public:
    SecondStart(const QStringList &arguments, const QProcessEnvironment &environment)
    {
        QByteArrayList strings{ORVANEL_PROGRAM};
        for (const QString &argument : arguments)
            strings.append(QFile::encodeName(argument));
        QByteArrayList variables;
        for (const QString &variable : environment.toStringList())
            variables.append(variable.toLocal8Bit());
        std::vector<char *> argv, envp;
        for (QByteArray &string : strings)
            argv.push_back(string.data());
        argv.push_back(nullptr);
        for (QByteArray &variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        started = Clock::now();
        if (posix_spawn(&m_pid, ORVANEL_PROGRAM, nullptr, nullptr, argv.data(), envp.data()) != 0)
            return;
        m_waiter = std::thread([this] {
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_endedAt = Clock::now();
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_ended = true;
        });
    }
    ~SecondStart()
    {
        if (m_waiter.joinable()) {
            if (!m_ended)
                kill(m_pid, SIGKILL);
            m_waiter.join();
        }
    }

    bool ended() const { return m_ended; }
    Clock::time_point endedAt() const { return m_endedAt; }
    int exitCode() const { return m_exitCode; }

    Clock::time_point started;

private:
    pid_t m_pid = 0;
    std::thread m_waiter;
    std::atomic<bool> m_ended = false;
    Clock::time_point m_endedAt;
    int m_exitCode = -1;
};

QByteArray largeCalendar()
{
    QByteArray text = "BEGIN:VCALENDAR\n";
    text.reserve(qsizetype(largeEvents) * 96);
    for (int i = 0; i < largeEvents; ++i) {
        const QByteArray day = QByteArray::number(2000 + i % 50) + '0' +
                               QByteArray::number(1 + i % 9) + QByteArray::number(10 + i % 18);
        text += "BEGIN:VEVENT\nDTSTART:" + day + "T090000\nDTEND:" + day +
                "T103000\nSUMMARY:event " + QByteArray::number(i) + "\nEND:VEVENT\n";
    }
    return text + "END:VCALENDAR\n";
}

} // namespace

void TestSecondStart::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QSKIP("dbus-daemon is not installed: the bus route cannot be tested");
    const QString problem = m_first.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    App::instance().takeRequestsFrom(*m_first.bus());
    App::instance().Event_Open();
    app().dateRange = 4;
    app().setDateRange();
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
    const QString path = m_dir.filePath(kind + QStringLiteral(".ics"));
    if (kind == u"folder")
        QVERIFY(QDir(m_dir.path()).mkpath(kind + QStringLiteral(".ics")));
    else if (kind == u"large")
        TestSupport::writeFile(path, largeCalendar());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_first.address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    std::optional<Clock::time_point> listed;
    const EventListModel *model = Window1::instance()->Listbox1()->list();
    const QMetaObject::Connection rebuilt = connect(model, &QAbstractItemModel::modelReset, [&] {
        if (model->rowCount() > 0)
            listed = Clock::now();
    });
    SecondStart second({path}, environment);
    // A message is answered once the second start has ended, or after 5 s
    // when it has not, so that a hand-over that waits for the answer shows.
    const MessageAnswers messages([&second](wMessage *) {
        while (!second.ended() && Clock::now() - second.started < std::chrono::seconds(5))
            QTest::qWait(10);
    });
    QTRY_VERIFY_WITH_TIMEOUT(
        second.ended() && (reason.isEmpty() ? bool(listed) : !messages.texts.isEmpty()), 60000);
    disconnect(rebuilt);
    const QStringList &told = messages.texts;

    QCOMPARE(second.exitCode(), 0);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(second.endedAt() - second.started);
    QVERIFY2(took < std::chrono::seconds(2), qPrintable(QString::number(took.count())));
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
    int mainWindows = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        mainWindows += qobject_cast<Window1 *>(window) && window->isVisible() ? 1 : 0;
    QCOMPARE(mainWindows, 1);
}

ORVANEL_APP_TEST_MAIN(TestSecondStart)
#include "tst_second_start.moc"
