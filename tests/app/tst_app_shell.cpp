#include "AppTestMain.h"
#include "EventListView.h"
#include "EventWatch.h"
#include "MenuBar1.h"
#include "MessageAnswers.h"
#include "PopupMenu.h"
#include "SettingsFile.h"
#include "TestSupport.h"
#include "Window1.h"
#include "wMessage.h"
#include "wPrefs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileOpenEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstdio>
#include <new>
#include <optional>
#include <unistd.h>
#include <utility>

// The application object: start-up without a settings file, the routes by
// which a file arrives, the menu commands and the settings written at quit.
class TestAppShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsWithoutSettingsFile();
    void openDialog_data();
    void openDialog();
    void openDialogIsGoneBeforeReading();
    void openDocument();
    void unreadableCalendarIsTold_data();
    void unreadableCalendarIsTold();
    void deletedCalendarStaysListed();
    void tooLargeCalendarKeepsTheList_data();
    void tooLargeCalendarKeepsTheList();
    void appleEvents_data();
    void appleEvents();
    void requestsAfterTheStart();
    void closeThenAFileArrives();
    void closeAndOpenWithoutWindow();
    void menuCommands_data();
    void menuCommands();
    void handlerOutOfMemory();
    void quitWritesTheSettingsOnce();

private:
    static QString calendar(const char *name)
    {
        return QDir::home().filePath(QString::fromUtf8(name));
    }
    static int rows() { return Window1::instance()->Listbox1()->list()->rowCount(); }
    static QString settingsPath() { return SettingsFile::defaultPath(); }
};

namespace {

// An answer for the open dialog: chooses `file`, or cancels when it is empty.
std::function<void(QFileDialog *)> openDialogAnswer(const QString &file)
{
    return [file](QFileDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Open .ics Calendar File"));
        QCOMPARE(dialog->parentWidget(), Window1::existing());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->directory().absolutePath(),
                 QDir::home().filePath(QStringLiteral("Desktop")));
        QVERIFY(dialog->nameFilters().join(QString()).contains(u'*'));
        if (file.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(file);
            static_cast<QDialog *>(dialog)->accept();
        }
    };
}

// Runs `act`, answering every message window that it shows with "OK";
// returns their texts.
QStringList messagesDuring(const std::function<void()> &act)
{
    const MessageAnswers messages;
    act();
    return messages.texts;
}

QString cannotOpen(const QString &path, const char *reason)
{
    return QStringLiteral("The calendar file %1 could not be opened: %2")
        .arg(path, QString::fromUtf8(reason));
}

// Brings `file` by `route`: "open dialog", "open document", "Apple event" or "drop".
void arrive(const QString &route, const QString &file)
{
    if (route == u"open dialog") {
        const ModalWatch<QFileDialog> dialog([file](QFileDialog *dialog) {
            dialog->selectFile(file);
            static_cast<QDialog *>(dialog)->accept();
        });
        App::instance().GetFile();
        QVERIFY(dialog.seen());
    } else if (route == u"open document") {
        App::instance().Event_OpenDocument(file);
    } else if (route == u"Apple event") {
        AppleEvent event(QStringLiteral("aevt"), QStringLiteral("odoc"));
        event.setDescListParam(QStringLiteral("----"), {file});
        QVERIFY(App::instance().Event_HandleAppleEvent(event, event.eventClass(), event.eventID()));
    } else {
        QMimeData object;
        object.setUrls({QUrl::fromLocalFile(file)});
        Window1::instance()->Event_DropObject(&object);
    }
}

// In the child process of tooLargeCalendarKeepsTheList: lists a calendar,
// then gets far less memory than `large` needs and brings it by `route`.
// Prints the messages, the rows, the current file and the title.
int listTooLarge(const QString &route, const QString &listed, const QString &large)
{
    App::instance().Event_Open();
    app().dateRange = 4;
    app().setDateRange();
    App::instance().Event_OpenDocument(listed);
    if (!TestSupport::limitAddressSpace(quint64(1) << 30))
        return 2;
    const QStringList told = messagesDuring([&] { arrive(route, large); });
    const EventListModel *list = Window1::instance()->Listbox1()->list();
    std::printf("%s\n%d\n%s\n%s\n", qPrintable(told.join(u'|')), list->rowCount(),
                qPrintable(app().file), qPrintable(Window1::instance()->windowTitle()));
    return 0;
}

} // namespace

void TestAppShell::startsWithoutSettingsFile()
{
    TestSupport::writeFile(calendar("one.ics"), TestSupport::numberedEvents(1));
    TestSupport::writeFile(calendar("two.ics"), TestSupport::numberedEvents(2));
    TestSupport::writeFile(calendar("three.ics"), TestSupport::numberedEvents(3));
    TestSupport::writeFile(calendar("notes.txt"), "not a calendar");
    QDir::home().mkdir(QStringLiteral("Desktop"));
    QVERIFY(!QFileInfo::exists(settingsPath()));

    // Files handed over before the settings are read wait for them.
    App::instance().requestOpenDocument(calendar("one.ics"));
    App::instance().requestOpenDocument(calendar("two.ics"));
    QVERIFY(!Window1::existing());
    QVERIFY(app().file.isEmpty());
    QVERIFY(app().colStatus.isEmpty());

    App::instance().Event_Open();
    QVERIFY(QFileInfo::exists(settingsPath()));
    Window1 *window = Window1::existing();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    for (int column = 0; column < EventColumnCount; ++column)
        QVERIFY(window->columnBox(column)->isChecked());
    QCOMPARE(window->PopupMenu1()->currentIndex(), 0);
    QCOMPARE(app().decSep, QStringLiteral(","));
    // The last of the held files is listed.
    QCOMPARE(app().file, calendar("two.ics"));
    QCOMPARE(window->windowTitle(), QStringLiteral("two.ics"));
    app().dateRange = 4;
    app().setDateRange();
    app().ProcessFile();
    QCOMPARE(rows(), 2);
}

void TestAppShell::openDialog_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");

    QTest::newRow("chosen") << calendar("one.ics") << calendar("three.ics") << calendar("three.ics")
                            << 3;
    QTest::newRow("cancelled keeps the file and its rows")
        << calendar("two.ics") << QString() << calendar("two.ics") << 2;
    QTest::newRow("cancelled before any file") << QString() << QString() << QString() << 0;
    QTest::newRow("any file is taken")
        << calendar("one.ics") << calendar("notes.txt") << calendar("notes.txt") << 0;
}

void TestAppShell::openDialog()
{
    QFETCH(QString, before);
    QFETCH(QString, chosen);
    QFETCH(QString, file);
    QFETCH(int, rows);
    app().file = before;
    app().ProcessFile();
    const ModalWatch<QFileDialog> dialog(openDialogAnswer(chosen));
    QVERIFY(App::instance()._FileOpen_Action());
    QVERIFY(dialog.seen());
    QCOMPARE(app().file, file);
    QCOMPARE(TestAppShell::rows(), rows);
    if (!file.isEmpty())
        QCOMPARE(Window1::instance()->windowTitle(), QFileInfo(file).fileName());
}

void TestAppShell::openDialogIsGoneBeforeReading()
{
    // The window below the dialog is drawn again between the dialog's closing
    // and the rows' arrival: the dialog does not stay on the screen while a
    // large calendar is read.
    App::instance().Event_OpenDocument(calendar("one.ics"));
    Window1 *window = Window1::instance();
    bool drawnWithoutDialog = false;
    bool drawnBeforeRows = false;
    const EventWatch paints(window->Label1(), [&](QEvent *event) {
        if (event->type() == QEvent::Paint && !QApplication::activeModalWidget())
            drawnWithoutDialog = true;
    });
    const EventListModel *model = window->Listbox1()->list();
    const QMetaObject::Connection listed = connect(model, &QAbstractItemModel::modelReset, [&] {
        if (model->rowCount() > 0)
            drawnBeforeRows = drawnWithoutDialog;
    });
    const ModalWatch<QFileDialog> dialog([&](QFileDialog *dialog) {
        drawnWithoutDialog = false;
        dialog->selectFile(calendar("three.ics"));
        static_cast<QDialog *>(dialog)->accept();
    });
    App::instance().GetFile();
    QVERIFY(dialog.seen());
    disconnect(listed);
    QCOMPARE(rows(), 3);
    QVERIFY(drawnBeforeRows);
}

void TestAppShell::openDocument()
{
    App::instance().Event_OpenDocument(calendar("three.ics"));
    QCOMPARE(rows(), 3);
    // One at a time: the last one is listed.
    App::instance().Event_OpenDocument(calendar("one.ics"));
    App::instance().Event_OpenDocument(calendar("two.ics"));
    QCOMPARE(app().file, calendar("two.ics"));
    QCOMPARE(rows(), 2);
}

void TestAppShell::unreadableCalendarIsTold_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    for (const char *route : {"open dialog", "open document", "Apple event", "drop"}) {
        QTest::addRow("%s, deleted", route) << route << "deleted"
                                            << "No such file or directory";
        QTest::addRow("%s, a folder", route) << route << "folder"
                                             << "Is a directory";
        QTest::addRow("%s, its folder a file", route) << route << "under a file"
                                                      << "Not a directory";
        QTest::addRow("%s, no permission", route) << route << "locked"
                                                  << "Permission denied";
    }
}

void TestAppShell::unreadableCalendarIsTold()
{
    QFETCH(QString, route);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    if (kind == u"locked" && geteuid() == 0)
        QSKIP("root reads a file without read permission");
    // The calendar exists when it is chosen and becomes unreadable at once:
    // for the open dialog, just after the choice.
    QDir spoilt(QDir::home().filePath(QStringLiteral("spoilt")));
    QVERIFY(spoilt.removeRecursively());
    const QString file = spoilt.filePath(kind == u"under a file" ? QStringLiteral("sub/inner.ics")
                                                                 : QStringLiteral("work.ics"));
    TestSupport::writeFile(file, TestSupport::numberedEvents(1));
    const auto spoil = [&] {
        if (kind == u"under a file") {
            QVERIFY(QDir(spoilt.filePath(QStringLiteral("sub"))).removeRecursively());
            TestSupport::writeFile(spoilt.filePath(QStringLiteral("sub")), "a file");
        } else if (kind == u"locked") {
            QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        } else {
            QVERIFY(QFile::remove(file));
            if (kind == u"folder")
                QVERIFY(spoilt.mkdir(QStringLiteral("work.ics")));
        }
    };
    App::instance().Event_OpenDocument(calendar("two.ics"));
    QCOMPARE(rows(), 2);
    Window1 *window = Window1::instance();

    const QStringList told = messagesDuring([&] {
        if (route == u"open dialog") {
            const ModalWatch<QFileDialog> dialog([&](QFileDialog *dialog) {
                dialog->selectFile(file);
                connect(dialog, &QDialog::accepted, spoil);
                static_cast<QDialog *>(dialog)->accept();
            });
            App::instance().GetFile();
            QVERIFY(dialog.seen());
            return;
        }
        spoil();
        arrive(route, file);
    });
    QCOMPARE(told, QStringList{cannotOpen(file, reason.toUtf8().constData())});
    QCOMPARE(app().file, file);
    // An empty list with the headings of the shown columns.
    QCOMPARE(rows(), 0);
    QCOMPARE(window->Listbox1()->list()->columnCount(), EventColumnCount);
    QCOMPARE(window->Listbox1()->list()->heading(0), QStringLiteral("Line No"));
    QVERIFY(window->Listbox1()->horizontalHeader()->isVisible());
    // A later rebuild tells nothing more.
    QCOMPARE(messagesDuring([] { QVERIFY(!app().ProcessFile().isEmpty()); }), QStringList());
}

void TestAppShell::deletedCalendarStaysListed()
{
    const QString gone = calendar("gone.ics");
    TestSupport::writeFile(gone, TestSupport::numberedEvents(3));
    App::instance().Event_OpenDocument(gone);
    QCOMPARE(rows(), 3);
    QVERIFY(QFile::remove(gone));

    // A period change rebuilds the list from the kept lines.
    const auto period = qScopeGuard([] { app().dateFrom = Date(1904, 1, 1); });
    const QStringList told = messagesDuring([&] {
        app().dateFrom = Date(2024, 1, 12);
        QVERIFY(app().ProcessFile().isEmpty());
        QCOMPARE(rows(), 2);
        app().dateFrom = Date(1904, 1, 1);
        QVERIFY(app().ProcessFile().isEmpty());
        // Opened again by its path, it is still listed from the kept lines.
        App::instance().Event_OpenDocument(gone);
    });
    QCOMPARE(told, QStringList());
    QCOMPARE(rows(), 3);
    QCOMPARE(Window1::instance()->windowTitle(), QStringLiteral("gone.ics"));

    // Once another calendar has been read its lines are gone too: opened
    // afresh, the missing file is told once and lists nothing.
    App::instance().Event_OpenDocument(calendar("one.ics"));
    QCOMPARE(messagesDuring([&] { App::instance().Event_OpenDocument(gone); }),
             QStringList{cannotOpen(gone, "No such file or directory")});
    QCOMPARE(rows(), 0);
}

void TestAppShell::tooLargeCalendarKeepsTheList_data()
{
    QTest::addColumn<QString>("route");
    for (const char *route : {"open dialog", "open document", "Apple event", "drop"})
        QTest::newRow(route) << route;
}

void TestAppShell::tooLargeCalendarKeepsTheList()
{
    SKIP_UNDER_ADDRESS_SANITIZER();
    // In a process of its own: only it runs short of memory.
    QFETCH(QString, route);
    const QString listed = calendar("two.ics");
    const QString large = calendar("large.ics");
    TestSupport::writeSparseFile(large, qint64(16) << 30);
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    // No crash: the program goes on and tells what it shows.
    const QStringList told =
        TestSupport::runChild({QStringLiteral("--too-large"), route, listed, large}, environment)
            .split(u'\n');
    QCOMPARE(told.value(0), cannotOpen(large, "not enough memory"));
    // The calendar listed before stays, with its rows and title.
    QCOMPARE(told.value(1), QStringLiteral("2"));
    QCOMPARE(told.value(2), listed);
    QCOMPARE(told.value(3), QStringLiteral("two.ics"));
}

void TestAppShell::appleEvents_data()
{
    QTest::addColumn<QString>("eventClass");
    QTest::addColumn<QString>("eventID");
    QTest::addColumn<bool>("directObject");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");

    const QStringList three = {calendar("three.ics"), calendar("one.ics"), calendar("two.ics")};
    QTest::newRow("open three: the first")
        << "aevt"
        << "odoc" << true << three << true << calendar("three.ics") << 3;
    QTest::newRow("another ID") << "aevt"
                                << "oapp" << true << three << false << calendar("one.ics") << 1;
    QTest::newRow("another class") << "misc"
                                   << "odoc" << true << three << false << calendar("one.ics") << 1;
    QTest::newRow("no direct object")
        << "aevt"
        << "odoc" << false << QStringList() << true << calendar("one.ics") << 1;
    QTest::newRow("an empty list: no file")
        << "aevt"
        << "odoc" << true << QStringList() << true << QString() << 0;
}

void TestAppShell::appleEvents()
{
    QFETCH(QString, eventClass);
    QFETCH(QString, eventID);
    QFETCH(bool, directObject);
    QFETCH(QStringList, files);
    QFETCH(bool, handled);
    QFETCH(QString, file);
    QFETCH(int, rows);
    App::instance().Event_OpenDocument(calendar("one.ics"));
    AppleEvent event(eventClass, eventID);
    if (directObject)
        event.setDescListParam(QStringLiteral("----"), files);
    QCOMPARE(App::instance().Event_HandleAppleEvent(event, eventClass, eventID), handled);
    QCOMPARE(app().file, file);
    QCOMPARE(TestAppShell::rows(), rows);
    QCOMPARE(Window1::instance()->Listbox1()->list()->columnCount(), EventColumnCount);
}

void TestAppShell::requestsAfterTheStart()
{
    AppleEvent event(QStringLiteral("aevt"), QStringLiteral("odoc"));
    event.setDescListParam(QStringLiteral("----"), {calendar("three.ics")});
    App::instance().requestAppleEvent(event);
    QCOMPARE(app().file, calendar("three.ics"));
    App::instance().requestOpenDocument(calendar("one.ics"));
    QCOMPARE(app().file, calendar("one.ics"));
    QCOMPARE(rows(), 1);
    // The platform's open-document request.
    QFileOpenEvent request(calendar("two.ics"));
    QVERIFY(QCoreApplication::sendEvent(qApp, &request));
    QCOMPARE(app().file, calendar("two.ics"));
    QCOMPARE(rows(), 2);
    // Asked to show itself with the main window closed: a new one appears.
    Window1::instance()->close();
    QTRY_VERIFY(!Window1::existing());
    App::instance().activateMainWindow();
    QVERIFY(Window1::existing());
    QVERIFY(Window1::existing()->isVisible());
    QCOMPARE(app().file, calendar("two.ics"));
}

void TestAppShell::closeThenAFileArrives()
{
    App::instance().Event_OpenDocument(calendar("three.ics"));
    // The period moved by hand, and the window closed.
    app().dateFrom = Date(2024, 1, 13);
    Window1::instance()->editDateFrom()->setText(app().dateFrom.abbreviatedDate());
    app().ProcessFile();
    QCOMPARE(rows(), 1);
    QVERIFY(App::instance()._FileClose_Action());
    QTRY_VERIFY(!Window1::existing());
    QCOMPARE(app().file, calendar("three.ics"));
    QCOMPARE(app().dateFrom, Date(2024, 1, 13));

    // A new window with the default period lists the file.
    App::instance().Event_OpenDocument(calendar("three.ics"));
    Window1 *window = Window1::existing();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(app().dateFrom, Date(1904, 1, 1));
    QCOMPARE(window->editDateFrom()->text(), Date(1904, 1, 1).abbreviatedDate());
    QCOMPARE(rows(), 3);
    QCOMPARE(window->windowTitle(), QStringLiteral("three.ics"));
}

void TestAppShell::closeAndOpenWithoutWindow()
{
    QVERIFY(App::instance()._FileClose_Action());
    QTRY_VERIFY(!Window1::existing());
    // "Close" without a window: one is made and closed again.
    QVERIFY(App::instance()._FileClose_Action());
    QTRY_VERIFY(!Window1::existing());
    // "Open..." without a window: the dialog belongs to a new one.
    const ModalWatch<QFileDialog> dialog(openDialogAnswer(QString()));
    QVERIFY(App::instance()._FileOpen_Action());
    QVERIFY(dialog.seen());
    QVERIFY(Window1::existing());
}

void TestAppShell::menuCommands_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("byShortcut");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("Open... chosen") << "FileOpen" << false << "open dialog";
    QTest::newRow("Ctrl+O") << "FileOpen" << true << "open dialog";
    QTest::newRow("Preferences... chosen") << "Preferences" << false << "preferences";
    QTest::newRow("Ctrl+,") << "Preferences" << true << "preferences";
    QTest::newRow("Close chosen") << "FileClose" << false << "closed";
    QTest::newRow("Ctrl+W") << "FileClose" << true << "closed";
}

void TestAppShell::menuCommands()
{
    QFETCH(QString, item);
    QFETCH(bool, byShortcut);
    QFETCH(QString, outcome);
    Window1 *window = Window1::instance();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));

    QString seen;
    std::optional<ModalWatch<QFileDialog>> dialog;
    std::optional<ModalWatch<wPrefs>> preferences;
    if (outcome == u"open dialog") {
        dialog.emplace(openDialogAnswer(QString()));
        seen = outcome;
    } else if (outcome == u"preferences") {
        preferences.emplace([&seen](wPrefs *window) {
            QCOMPARE(window->windowTitle(), QStringLiteral("Preferences"));
            QCOMPARE(window->size(), QSize(600, 442));
            QCOMPARE(window->minimumSize(), window->maximumSize());
            seen = QStringLiteral("preferences");
            window->close();
        });
    }
    QAction *action = MenuBar1::instance()->item(item);
    if (byShortcut) {
        const QKeyCombination key = action->shortcut()[0];
        QTest::keyClick(window, key.key(), key.keyboardModifiers());
    } else {
        action->trigger();
    }
    if (outcome == u"closed") {
        QTRY_VERIFY(!Window1::existing());
        seen = outcome;
    }
    if (dialog)
        QVERIFY(dialog->seen());
    QCOMPARE(seen, outcome);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(!wPrefs::existing());
}

void TestAppShell::handlerOutOfMemory()
{
    class Lacking : public QObject
    {
    public:
        bool event(QEvent *) override { throw std::bad_alloc(); }
    } lacking;
    const auto handle = [&lacking] {
        QEvent event(QEvent::User);
        return QCoreApplication::sendEvent(&lacking, &event);
    };
    const int listed = rows();
    // The message's own handlers run out as well: it is told once.
    bool whileTold = false;
    const MessageAnswers messages([&](wMessage *) {
        if (!std::exchange(whileTold, true))
            QVERIFY(handle());
    });
    QVERIFY(handle());
    const QString lacked = QStringLiteral("The action could not be completed: not enough memory");
    QCOMPARE(messages.texts, QStringList{lacked});
    // The program goes on, and tells the next time again.
    QCOMPARE(rows(), listed);
    QVERIFY(handle());
    QCOMPARE(messages.texts, QStringList({lacked, lacked}));
}

void TestAppShell::quitWritesTheSettingsOnce()
{
    const QByteArray before = TestSupport::readFile(settingsPath());
    QVERIFY(!before.isEmpty());
    app().decSep = QStringLiteral(".");
    app().colStatus[Description] = 0;
    // Another mode does nothing, closing the last window writes nothing yet.
    const QList<qint64> flags = app().colStatus;
    app().Preferences(QStringLiteral("X"));
    QCOMPARE(app().colStatus, flags);
    QCOMPARE(TestSupport::readFile(settingsPath()), before);
    Window1::instance()->close();
    QTRY_VERIFY(!Window1::existing());
    QCOMPARE(TestSupport::readFile(settingsPath()), before);

    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    App::instance().exec();
    const QList<QByteArray> lines = TestSupport::readFile(settingsPath()).split('\n');
    QCOMPARE(lines.value(1), QByteArray("1.1.1.1.1.1.1.0.1.1.1"));
    QCOMPARE(lines.value(2), QByteArray("."));
}

int main(int argc, char **argv)
{
    FileTypes::_Initialize();
    App application(argc, argv, CredentialStore(testCredentialService()));
    if (argc == 5 && qstrcmp(argv[1], "--too-large") == 0)
        return listTooLarge(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            QString::fromLocal8Bit(argv[4]));
    TestAppShell test;
    const int failures = QTest::qExec(&test, argc, argv);
    CredentialStore(testCredentialService()).writePassword(QString());
    return failures;
}
#include "tst_app_shell.moc"
