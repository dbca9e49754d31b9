#include "AppTestMain.h"
#include "Window1.h"
#include "wMessage.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

// A settings file that cannot be created is told at start-up, but only once
// the main window stands, and the program goes on with the default settings.
class TestStartProblem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toldAfterTheMainWindowOpens();
};

void TestStartProblem::toldAfterTheMainWindowOpens()
{
    QString told;
    bool windowStood = false;
    // Polled: the keyring is read inside an event loop of its own before the
    // message can show.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *message = qobject_cast<wMessage *>(QApplication::activeModalWidget());
        if (!message)
            return;
        poll.stop();
        windowStood = Window1::existing() && Window1::existing()->isVisible();
        told = message->StaticText1()->text();
        message->PushButton1()->click();
    });
    poll.start();
    App::instance().Event_Open();
    QVERIFY(windowStood);
    QVERIFY2(told.contains(QStringLiteral("could not be created")), qPrintable(told));
    QCOMPARE(app().colStatus, QList<qint64>(EventColumnCount, 1));
}

int main(int argc, char **argv)
{
    // The configuration folder is a plain file, so nothing can be created in it.
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("config"));
    QFile(blocker).open(QIODevice::WriteOnly);
    qputenv("XDG_CONFIG_HOME", blocker.toLocal8Bit());
    FileTypes::_Initialize();
    App application(argc, argv);
    TestStartProblem test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_start_problem.moc"
