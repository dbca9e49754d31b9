#include "AppTestMain.h"
#include "MenuBar1.h"
#include "ModalWatch.h"
#include "ShowURL.h"
#include "UpdateCheck.h"
#include "Window1.h"
#include "tst_update_check_server.h"
#include "wAbout.h"
#include "wMessage.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>

// The update check inside the running program: the offer, its answers and
// what goes on while the check waits.
class TestUpdateCheckApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void offer_data();
    void offer();
    void noOfferWithoutANewerVersion();
    void mainWindowWorksDuringTheWait();
    void modalWindowHoldsTheCheck();
    // Last: the program has quit afterwards.
    void quittingEndsTheWait();

private:
    QList<QUrl> m_opened;
};

// The wait without progress in these tests; the program's own is longer.
constexpr int shortWait = 500;

static QStringList replying(const QString &version)
{
    return {QStringLiteral("--body"), QStringLiteral("document.write('v%1');").arg(version)};
}

void TestUpdateCheckApp::initTestCase()
{
    // As Event_Open leaves it before the check.
    app().Preferences(QStringLiteral("R"));
    Window1::instance()->show();
    QCOMPARE(App::instance().updateCheckInactivityMs(), 5000);
    App::instance().setUpdateCheckInactivityMs(shortWait);
}

void TestUpdateCheckApp::init()
{
    m_opened.clear();
    ShowURL = [this](const QUrl &url) {
        m_opened << url;
    };
}

void TestUpdateCheckApp::offer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<qint64>("before"); // App.msgOK before the offer
    QTest::addColumn<bool>("opened");

    QTest::newRow("OK") << "OK" << qint64(0) << true;
    QTest::newRow("Cancel") << "Cancel" << qint64(1) << false;
    QTest::newRow("close box after an OK") << "close box" << qint64(1) << false;
}

void TestUpdateCheckApp::offer()
{
    QFETCH(QString, answer);
    QFETCH(qint64, before);
    QFETCH(bool, opened);
    START_SERVER(server, replying(QStringLiteral("4.6")));
    app().msgOK = before;
    QString text;
    bool question = false;
    ModalWatch<wMessage> offer([&](wMessage *window) {
        text = window->StaticText1()->text();
        question = window->PushButton2()->isVisible() && window->PushButton2()->isEnabled();
        if (answer == u"OK")
            window->PushButton1()->click();
        else if (answer == u"Cancel")
            window->PushButton2()->click();
        else
            window->windowHandle()->close();
    });
    App::instance().updateCheck(server.address());
    QVERIFY(offer.seen());
    QCOMPARE(text, QStringLiteral("A new version (v4.6) is available. Would like to go to the "
                                  "download page?"));
    QVERIFY(question);
    QVERIFY(!wMessage::existing());
    const QList<QUrl> page{UpdateCheck::downloadPageUrl(server.address())};
    QCOMPARE(m_opened, opened ? page : QList<QUrl>());
}

void TestUpdateCheckApp::noOfferWithoutANewerVersion()
{
    START_SERVER(server, replying(QStringLiteral("4.5")));
    ModalWatch<QDialog> anyWindow([](QDialog *window) { window->reject(); });
    App::instance().updateCheck(server.address());
    QVERIFY(!anyWindow.seen());
    QVERIFY(m_opened.isEmpty());
}

void TestUpdateCheckApp::mainWindowWorksDuringTheWait()
{
    START_SERVER(server, QStringLiteral("--mode"), QStringLiteral("silent"));
    bool checkReturned = false;
    bool handledDuringWait = false;
    QCheckBox *box = Window1::instance()->columnBox(Description);
    const bool wasShown = app().isShown(Description);
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        handledDuringWait = !checkReturned && app().isShown(Description) != wasShown;
    });
    App::instance().updateCheck(server.address());
    checkReturned = true;
    QVERIFY(handledDuringWait);
}

void TestUpdateCheckApp::modalWindowHoldsTheCheck()
{
    // The about window, opened by its menu command during the wait, stays
    // open until long after the reply has come and the wait's timer has run
    // out.
    START_SERVER(server, replying(QStringLiteral("4.7")));
    QStringList order;
    ModalWatch<wAbout> about([&](wAbout *window) {
        QTimer::singleShot(2 * shortWait, window, [&order, window] {
            order << QStringLiteral("about closed");
            window->close();
        });
    });
    ModalWatch<wMessage> offer([&](wMessage *window) {
        order << QStringLiteral("offer");
        window->PushButton2()->click();
    });
    QTimer::singleShot(
        0, [] { MenuBar1::instance()->item(QStringLiteral("HelpAboutOrvanel"))->trigger(); });
    App::instance().updateCheck(server.address());
    order << QStringLiteral("check returned");
    QCOMPARE(order, (QStringList{QStringLiteral("about closed"), QStringLiteral("offer"),
                                 QStringLiteral("check returned")}));
}

void TestUpdateCheckApp::quittingEndsTheWait()
{
    // The program's start-up, whose check would wait a minute on a server
    // that takes the connection and never answers; the menu command quits
    // once it has connected. The start-up ends, and makes no main window
    // during the shutdown.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    connect(&silent, &QTcpServer::newConnection, this,
            [] { MenuBar1::instance()->item(QStringLiteral("FileQuit"))->trigger(); });
    App::instance().setUpdateCheckInactivityMs(60000);
    const QString settings = SettingsFile::defaultPath();
    QFile::remove(settings);
    int closes = 0;
    connect(qApp, &QCoreApplication::aboutToQuit, this, [&closes] { ++closes; });
    bool startReturned = false;
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(0, [&] {
        App::instance().startUp(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
        startReturned = true;
    });
    QCOMPARE(App::instance().exec(), 0);
    QVERIFY(startReturned);
    QVERIFY2(clock.elapsed() < 30000, "quitting did not end the wait");
    QCOMPARE(closes, 1);
    QVERIFY(QFile::exists(settings));
    QVERIFY(m_opened.isEmpty());
    QVERIFY(!Window1::existing());
}

ORVANEL_APP_TEST_MAIN(TestUpdateCheckApp)
#include "tst_update_check_app.moc"
