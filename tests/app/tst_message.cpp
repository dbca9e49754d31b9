#include "AppTestMain.h"
#include "ModalWatch.h"
#include "Pictures.h"
#include "wMessage.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

// The message window in its two forms, driven as the user would.
class TestMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
    void messageAfterQuestionHasNoCancel();
    void design();
    void endsTheWaitCursor();
    void longTextGrowsTheWindow_data();
    void longTextGrowsTheWindow();
    void pictures();
};

// Shows `text` as a question or a plain message and answers it with `action`.
static void showAndAnswer(const QString &text, bool question, const QString &action)
{
    if (question) {
        wMessage::instance()->PushButton2()->setVisible(true);
        wMessage::instance()->PushButton2()->setEnabled(true);
    }
    const ModalWatch<wMessage> message([&](wMessage *window) {
        QCOMPARE(window->StaticText1()->text(), text);
        QVERIFY(window->PushButton1()->isVisible());
        QCOMPARE(window->PushButton2()->isVisible(), question);
        QCOMPARE(window->PushButton2()->isEnabled(), question);
        if (action == u"OK")
            window->PushButton1()->click();
        else if (action == u"Cancel")
            window->PushButton2()->click();
        else if (action == u"Return")
            QTest::keyClick(window, Qt::Key_Return);
        else if (action == u"Escape")
            QTest::keyClick(window, Qt::Key_Escape);
        else
            window->close(); // the close box
    });
    app().showMessage(text);
    QVERIFY(message.seen());
    QVERIFY(!wMessage::existing());
}

void TestMessage::answers_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<QString>("action");
    QTest::addColumn<qint64>("before");
    QTest::addColumn<qint64>("after");

    QTest::newRow("message OK") << false << "OK" << qint64(0) << qint64(1);
    QTest::newRow("message Return") << false << "Return" << qint64(0) << qint64(1);
    QTest::newRow("message close box keeps 0") << false << "close box" << qint64(0) << qint64(0);
    QTest::newRow("message close box keeps 1") << false << "close box" << qint64(1) << qint64(1);
    QTest::newRow("message Escape keeps 1") << false << "Escape" << qint64(1) << qint64(1);
    QTest::newRow("question OK") << true << "OK" << qint64(0) << qint64(1);
    QTest::newRow("question Return") << true << "Return" << qint64(0) << qint64(1);
    QTest::newRow("question Cancel") << true << "Cancel" << qint64(1) << qint64(0);
    QTest::newRow("question close box is Cancel") << true << "close box" << qint64(1) << qint64(0);
    QTest::newRow("question Escape is Cancel") << true << "Escape" << qint64(1) << qint64(0);
}

void TestMessage::answers()
{
    QFETCH(bool, question);
    QFETCH(QString, action);
    QFETCH(qint64, before);
    QFETCH(qint64, after);
    app().msgOK = before;
    showAndAnswer(QStringLiteral("A new version (v4.6) is available."), question, action);
    QCOMPARE(app().msgOK, after);
}

void TestMessage::messageAfterQuestionHasNoCancel()
{
    showAndAnswer(QStringLiteral("Question?"), true, QStringLiteral("Cancel"));
    showAndAnswer(QStringLiteral("No data to export..."), false, QStringLiteral("OK"));
    QCOMPARE(app().msgOK, 1);
}

void TestMessage::design()
{
    // As it shows a message that fits the label.
    const ModalWatch<wMessage> message([](wMessage *window) {
        QCOMPARE(window->windowTitle(), QStringLiteral("Orvanel"));
        QCOMPARE(window->size(), QSize(445, 148));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(window->Canvas1()->geometry(), QRect(20, 24, 64, 64));
        QVERIFY(window->Canvas1()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(window->Canvas1()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(window->Canvas1()->pixmap().size(), QSize(64, 64));
        QLabel *label = window->StaticText1();
        QCOMPARE(QRect(label->mapTo(window, QPoint()), label->size()), QRect(107, 24, 318, 64));
        QCOMPARE(window->PushButton1()->geometry(), QRect(345, 108, 80, 20));
        QCOMPARE(window->PushButton1()->text(), QStringLiteral("OK"));
        QVERIFY(window->PushButton1()->isDefault());
        QCOMPARE(window->PushButton2()->geometry(), QRect(253, 108, 80, 20));
        QCOMPARE(window->PushButton2()->text(), QStringLiteral("Cancel"));
        QVERIFY(!window->PushButton2()->isDefault());
        QVERIFY(window->PushButton2()->isHidden());
        QVERIFY(!window->PushButton2()->isEnabled());
        window->close();
    });
    app().showMessage(QStringLiteral("No data to export..."));
    QVERIFY(message.seen());
    QVERIFY(!wMessage::existing());
}

void TestMessage::endsTheWaitCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const ModalWatch<wMessage> message([](wMessage *window) {
        QVERIFY(!QGuiApplication::overrideCursor());
        window->close();
    });
    app().showMessage(QStringLiteral("Export to CSV successful!"));
    QVERIFY(message.seen());
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestMessage::longTextGrowsTheWindow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("grows");
    QTest::addColumn<bool>("scrolls");

    QTest::newRow("short") << "Export to CSV successful!"
                           << "Export to CSV successful!" << false << false;
    QTest::newRow("CR separates lines") << "first\rsecond"
                                        << "first\nsecond" << false << false;
    const QString words =
        QStringLiteral("Export to MySQL error (2): Duplicate entry for key. ").repeated(8);
    QTest::newRow("long server error") << words << words << true << false;
    // One word longer than a line, as a path or a server's text can be.
    const QString path =
        QStringLiteral("/home/user/").append(QStringLiteral("folder").repeated(40));
    QTest::newRow("a path longer than a line") << path << path << true << false;
    const QString book = QStringLiteral("lorem ipsum ").repeated(350);
    QTest::newRow("700 words") << book << book << true << true;
}

void TestMessage::longTextGrowsTheWindow()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(bool, grows);
    QFETCH(bool, scrolls);
    const ModalWatch<wMessage> message([&](wMessage *window) {
        QLabel *label = window->StaticText1();
        QCOMPARE(label->text(), shown);
        QCOMPARE(label->width(), 318);
        // The whole text is laid out, wrapped to the label's width.
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        QCOMPARE(window->height() > 148, grows);
        // The window stands within the screen; a text taller than that
        // scrolls in a part of the window that ends above the buttons.
        QVERIFY(window->screen()->availableGeometry().contains(window->frameGeometry()));
        const QWidget *visiblePart = label->parentWidget();
        QCOMPARE(visiblePart->height() < label->height(), scrolls);
        const QList<QScrollBar *> bars = window->findChildren<QScrollBar *>();
        QCOMPARE(std::any_of(bars.begin(), bars.end(),
                             [](QScrollBar *bar) {
                                 return bar->isVisible() && bar->orientation() == Qt::Vertical;
                             }),
                 scrolls);
        const int visibleBottom = visiblePart->mapTo(window, QPoint(0, visiblePart->height())).y();
        QCOMPARE(window->PushButton1()->y() - visibleBottom, 20);
        QVERIFY(window->rect().contains(window->PushButton1()->geometry()));
        window->PushButton1()->click();
    });
    app().showMessage(text);
    QVERIFY(message.seen());
}

void TestMessage::pictures()
{
    const QPixmap first = icon();
    QCOMPARE(first.size(), QSize(128, 128));
    QCOMPARE(icon().cacheKey(), first.cacheKey());
    QCOMPARE(iconklein().size(), QSize(64, 64));
    QCOMPARE(iconklein().cacheKey(), iconklein().cacheKey());

    StoredPicture missing(QStringLiteral("no-such-picture"));
    QVERIFY(missing.get().isNull());
    QVERIFY(missing.get().isNull());
}

ORVANEL_APP_TEST_MAIN(TestMessage)
#include "tst_message.moc"
