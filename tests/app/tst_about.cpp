#include "AppTestMain.h"
#include "ModalWatch.h"
#include "ShowURL.h"
#include "UpdateCheck.h"
#include "Window1.h"
#include "wAbout.h"

#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

// The about window, opened as the menu command opens it.
class TestAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void texts();
    void closing_data();
    void closing();
    void linkOpensThePageAndStaysOpen();
    void secondOpeningCreatesANewWindow();
    void menuShortcutsActOnlyInTheMainWindow_data();
    void menuShortcutsActOnlyInTheMainWindow();

private:
    // Runs the menu command; `whileOpen` acts on the open window. True when
    // the window opened and the command returned with it closed; otherwise
    // the reason is logged.
    bool showAbout(const std::function<void(wAbout *)> &whileOpen);

    QList<QUrl> m_opened;
};

void TestAbout::init()
{
    m_opened.clear();
    ShowURL = [this](const QUrl &url) {
        m_opened << url;
    };
}

bool TestAbout::showAbout(const std::function<void(wAbout *)> &whileOpen)
{
    const ModalWatch<wAbout> window(whileOpen);
    const bool handled = App::instance()._HelpAboutOrvanel_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!handled)
        qWarning("the command was not reported as handled");
    if (!window.seen())
        qWarning("no modal about window was shown");
    if (window.leftOpen() || wAbout::existing())
        qWarning("the about window stayed open");
    return handled && window.seen() && !window.leftOpen() && !wAbout::existing();
}

void TestAbout::texts()
{
    QString label;
    QString description;
    QSize content;
    const auto look = [&](wAbout *window) {
        label = window->Label1()->text();
        description = window->StaticText1()->text();
        QCOMPARE(window->windowTitle(), QStringLiteral("About"));
        QCOMPARE(window->StaticText2()->text(), QStringLiteral("Orvanel web page"));
        QVERIFY(window->StaticText2()->font().underline());
        QCOMPARE(window->PushButton1()->text(), QStringLiteral("Close"));
        QVERIFY(!window->Canvas1()->pixmap().isNull());
        content = window->Placard1()->parentWidget()->size();
        window->PushButton1()->click();
    };
    QVERIFY(showAbout(look));
    const QStringList labelLines = label.split(u'\n');
    QCOMPARE(labelLines.value(0), QStringLiteral("Orvanel v4.5"));
    QCOMPARE(labelLines.value(1), QString());
    QVERIFY(!labelLines.value(2).isEmpty());
    const QStringList lines = description.split(u'\n');
    QCOMPARE(lines, (QStringList{
                        QStringLiteral("Display .ics-files exported"),
                        QStringLiteral("from iCal or BusyCal or ..."),
                        QString(),
                        QStringLiteral("Drag or drop a .ics file on its icon, its open window or "
                                       "choose Open... from the File-menu."),
                        QString(),
                        QStringLiteral("Hide/Show columns and then:"),
                        QStringLiteral("- copy and paste the data into an invoice or "
                                       "spreadsheet, or"),
                        QStringLiteral("- export the data into a CSV, or"),
                        QStringLiteral("- export the data into a MySQL table."),
                    }));
    QCOMPARE(description.size(), 309);
    QCOMPARE(content, QSize(555, 427));
}

void TestAbout::closing_data()
{
    QTest::addColumn<std::function<void(wAbout *)>>("close");
    QTest::newRow("Close") << std::function<void(wAbout *)>(
        [](wAbout *window) { QTest::mouseClick(window->PushButton1(), Qt::LeftButton); });
    QTest::newRow("press on the background") << std::function<void(wAbout *)>([](wAbout *window) {
        QTest::mousePress(window->Placard1()->parentWidget(), Qt::LeftButton, {}, QPoint(200, 400));
    });
    QTest::newRow("press on the description") << std::function<void(wAbout *)>(
        [](wAbout *window) { QTest::mousePress(window->StaticText1(), Qt::LeftButton); });
    QTest::newRow("close box") << std::function<void(wAbout *)>(
        [](wAbout *window) { window->windowHandle()->close(); });
}

void TestAbout::closing()
{
    QFETCH(std::function<void(wAbout *)>, close);
    QVERIFY(showAbout(close));
    QVERIFY(m_opened.isEmpty());
}

void TestAbout::linkOpensThePageAndStaysOpen()
{
    bool openAfterPresses = false;
    const auto pressLink = [&](wAbout *window) {
        QTest::mousePress(window->StaticText2(), Qt::LeftButton);
        QTest::mouseRelease(window->StaticText2(), Qt::LeftButton);
        QTest::mouseClick(window->StaticText2(), Qt::LeftButton);
        openAfterPresses = wAbout::existing() == window && window->isVisible();
        window->PushButton1()->click();
    };
    QVERIFY(showAbout(pressLink));
    QVERIFY(openAfterPresses);
    const QUrl page = UpdateCheck::downloadPageUrl(UpdateCheck::configuredServer());
    QCOMPARE(page.path(), QStringLiteral("/downloads/orvanel/"));
    QCOMPARE(m_opened, (QList<QUrl>{page, page}));
}

void TestAbout::secondOpeningCreatesANewWindow()
{
    QPointer<wAbout> first;
    const auto keepFirst = [&](wAbout *window) {
        first = window;
        window->Label1()->clear();
        window->PushButton1()->click();
    };
    QVERIFY(showAbout(keepFirst));
    QVERIFY(first.isNull());
    QString label;
    const auto readLabel = [&](wAbout *window) {
        label = window->Label1()->text();
        window->PushButton1()->click();
    };
    QVERIFY(showAbout(readLabel));
    QVERIFY(label.startsWith(QStringLiteral("Orvanel v4.5\n")));
}

void TestAbout::menuShortcutsActOnlyInTheMainWindow_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+W, Close") << int(Qt::Key_W);
    QTest::newRow("Ctrl+O, Open...") << int(Qt::Key_O);
    QTest::newRow("Ctrl+comma, Preferences...") << int(Qt::Key_Comma);
}

void TestAbout::menuShortcutsActOnlyInTheMainWindow()
{
    // A dialog has no menu bar: the menus' keys inside it leave the main
    // window as it is and open nothing.
    QFETCH(int, key);
    Window1 *main = Window1::instance();
    QString opened;
    const auto pressKey = [&](wAbout *window) {
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Whatever the key opened is closed again, so that the test goes on.
        QTimer::singleShot(0, [&opened, window] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal != window) {
                opened = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        QTest::keyClick(window, Qt::Key(key), Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(opened, QString());
        QCOMPARE(QApplication::activeModalWidget(), window);
        QCOMPARE(Window1::existing(), main);
        QVERIFY(main->isVisible());
        QVERIFY(!window->findChild<QMenuBar *>());
        window->PushButton1()->click();
    };
    QVERIFY(showAbout(pressKey));
}

ORVANEL_APP_TEST_MAIN(TestAbout)
#include "tst_about.moc"
