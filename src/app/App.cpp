#include "App.h"

#include "ApplicationBus.h"
#include "Cursor.h"
#include "ExportCsv.h"
#include "FileDialog.h"
#include "MenuBar1.h"
#include "MySqlCheck.h"
#include "MySqlExport.h"
#include "PaintThreads.h"
#include "QuitSignals.h"
#include "ShowURL.h"
#include "UpdateCheck.h"
#include "Version.h"
#include "Window1.h"
#include "wAbout.h"
#include "wMessage.h"
#include "wPrefs.h"

#include <QFileOpenEvent>
#include <QScopeGuard>
#include <QThread>
#include <malloc.h>
#include <new>

namespace {

// Before QApplication starts any thread: every thread takes its memory from
// the one heap. An arena of its own reserves 64 MiB of address space, which
// under a limit would be missing for the calendar and for the threads that
// start later, and what waits for a thread that cannot start waits for ever.
// The work is done on the main thread; the others allocate little.
int &withOneArena(int &argc)
{
    mallopt(M_ARENA_MAX, 1);
    return argc;
}

} // namespace

App::App(int &argc, char **argv, CredentialStore credentials)
    : QApplication(withOneArena(argc), argv), m_credentials(std::move(credentials)),
      m_settings(SettingsFile::defaultPath(), m_credentials)
{
    setApplicationName(QStringLiteral("Orvanel"));
    setApplicationVersion(QString::fromLatin1(Version::full));
    setDesktopFileName(QStringLiteral(ORVANEL_APP_ID));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
    MenuBar1::instance();
    bindMenuHandler(QStringLiteral("FileOpen"), &App::_FileOpen_Action);
    bindMenuHandler(QStringLiteral("HelpAboutOrvanel"), &App::_HelpAboutOrvanel_Action);
    bindMenuHandler(QStringLiteral("FileClose"), &App::_FileClose_Action);
    bindMenuHandler(QStringLiteral("Preferences"), &App::_Preferences_Action);
    connect(this, &QCoreApplication::aboutToQuit, this, &App::Event_Close);
}

namespace {

void unMinimise(QWidget *window)
{
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

// Un-minimises `window`, raises it and gives it the focus.
void bringBack(QWidget *window)
{
    unMinimise(window);
    window->raise();
    window->activateWindow();
}

} // namespace

App &App::instance()
{
    return static_cast<App &>(app());
}

void App::bindMenuHandler(const QString &itemName, bool (App::*handler)())
{
    connect(MenuBar1::instance()->item(itemName), &QAction::triggered, this,
            [this, handler] { (this->*handler)(); });
}

void App::Event_Open(const QString &updateServer)
{
    // Before anything paints, while there is room.
    keepPaintThreads();
    Preferences(QStringLiteral("R"));
    Window1::instance()->show();
    // Not before: a quit would save settings not read yet.
    QuitSignals::quitOnSignals(*this);
    if (!m_readProblem.isEmpty())
        showMessage(std::exchange(m_readProblem, QString()));
    m_gate.open();
    runHeld();
    updateCheck(updateServer);
}

void App::startUp(const QString &updateServer)
{
    Event_Open(updateServer);
    // The default window: it exists already unless it was closed meanwhile;
    // none once the program quits.
    if (!quitting())
        Window1::instance();
}

void App::updateCheck(const QString &server)
{
    QByteArray reply;
    {
        // The desktop's requests run during the wait, as the main window's
        // handlers do.
        const RequestGate::Wait requestsRun(m_gate);
        reply = UpdateCheck::get(UpdateCheck::versionFileUrl(server), m_updateCheckInactivityMs);
    }
    // A byte-order mark before the version marks the file's encoding: fromUtf8 drops it.
    const QString version = UpdateCheck::newerVersion(QString::fromUtf8(reply),
                                                      QString::fromLatin1(Version::shortText));
    if (version.isEmpty())
        return;
    wMessage::instance()->offerCancel();
    showMessage(UpdateCheck::offerText(version));
    if (msgOK == 1)
        ShowURL(UpdateCheck::downloadPageUrl(server));
}

void App::Event_Close()
{
    // Also when the event loop ended without a quit that closed it.
    m_gate.close();
    const QString problem = m_settings.save(*this);
    // A later start waits for the name until now: it reads these settings.
    // What the save has to tell holds it up no longer.
    if (m_bus)
        m_bus->release();
    if (!problem.isEmpty())
        showMessage(problem);
}

bool App::_FileOpen_Action()
{
    GetFile();
    return true;
}

bool App::_HelpAboutOrvanel_Action()
{
    wAbout::instance()->exec();
    return true;
}

bool App::_FileClose_Action()
{
    Window1::instance()->close();
    return true;
}

bool App::_Preferences_Action()
{
    wPrefs::instance()->exec();
    return true;
}

void App::GetFile()
{
    Window1 *window = Window1::instance();
    FileDialog dialog(window, QStringLiteral("Open .ics Calendar File"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    Cursor::showArrow();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().constFirst();
    // Reading a large calendar takes a while: the dialog must not stay drawn.
    dialog.clearAway();
    listArrivedFile(chosen);
}

void App::Event_OpenDocument(const QString &document)
{
    listArrivedFile(document);
}

bool App::Event_HandleAppleEvent(const AppleEvent &event, const QString &eventClass,
                                 const QString &eventID)
{
    if (eventClass != QStringLiteral("aevt"))
        return false;
    if (eventID != QStringLiteral("odoc"))
        return false;
    const std::optional<QStringList> documents = event.DescListParam(QStringLiteral("----"));
    if (!documents)
        return true;
    listArrivedFile(documents->value(0));
    return true;
}

void App::listArrivedFile(const QString &arrived)
{
    const QString before = std::exchange(file, arrived);
    const ListOutcome outcome = processFile(*this, calendar, *Window1::instance());
    if (outcome.listKept)
        file = before;
    if (!outcome.problem.isEmpty())
        showMessage(outcome.problem);
}

void App::requestOpenDocument(const QString &document)
{
    deliver([this, document] { Event_OpenDocument(document); });
}

void App::requestAppleEvent(const AppleEvent &event)
{
    deliver([this, event] { Event_HandleAppleEvent(event, event.eventClass(), event.eventID()); });
}

void App::requestRefusal(const QUrl &url)
{
    deliver([this, url] {
        showMessage(QStringLiteral(
                        "The calendar file %1 could not be opened: its host %2 is not this machine")
                        .arg(url.toString(), url.host()));
    });
}

void App::requestActivation()
{
    // A modal window keeps the focus: it comes back at once, with the main
    // window below it; the main window's own turn comes once it has closed.
    if (QWidget *modal = QApplication::activeModalWidget();
        modal && m_gate.state() == RequestGate::State::Open) {
        if (Window1 *window = Window1::existing())
            unMinimise(window);
        bringBack(modal);
    }
    deliver([this] { activateMainWindow(); });
}

void App::takeRequestsFrom(ApplicationBus &bus)
{
    m_bus = &bus;
    connect(&bus, &ApplicationBus::activateRequested, this, &App::requestActivation);
    connect(&bus, &ApplicationBus::appleEventReceived, this, &App::requestAppleEvent);
    connect(&bus, &ApplicationBus::fileElsewhereRefused, this, &App::requestRefusal);
    bus.passRequests();
}

void App::deliver(std::function<void()> request)
{
    m_held.push_back(std::move(request));
    runHeld();
}

bool App::mayRunRequests() const
{
    return m_gate.mayRun(QApplication::activeModalWidget() != nullptr);
}

void App::runHeld()
{
    while (!m_held.empty() && mayRunRequests()) {
        const std::function<void()> request = std::move(m_held.front());
        m_held.erase(m_held.begin());
        request();
    }
    if (m_held.empty() && std::exchange(m_quitWanted, false))
        QMetaObject::invokeMethod(this, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool App::beginQuitting()
{
    // A later start that has had its answer ended with status 0: its file
    // is shown before the program ends. From here on, later starts find a
    // program that quits and wait for the name, which is let go of once the
    // settings are saved.
    if (!quitting() && (!m_held.empty() || (m_bus && !m_bus->close()))) {
        m_quitWanted = true;
        return false;
    }
    m_gate.close();
    return true;
}

bool App::notify(QObject *receiver, QEvent *event)
{
    if (QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    m_gate.enterHandler();
    bool handled = true;
    try {
        handled = QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        // The last line of defence: the handler is abandoned, the list and
        // the settings stay.
        tellLackOfMemory();
    }
    // The handler that held the requests back has ended; they run from the
    // event loop, after anything that it posted.
    if (m_gate.leaveHandler() && !m_held.empty() && mayRunRequests())
        QMetaObject::invokeMethod(this, &App::runHeld, Qt::QueuedConnection);
    return handled;
}

void App::tellLackOfMemory()
{
    // Once: the message's own handlers may run out as well.
    if (m_tellingLackOfMemory)
        return;
    m_tellingLackOfMemory = true;
    const auto told = qScopeGuard([this] { m_tellingLackOfMemory = false; });
    try {
        showMessage(QStringLiteral("The action could not be completed: ") +
                    CalendarCache::notEnoughMemory());
    } catch (const std::bad_alloc &) {
        // Not even the message fits: the program goes on without it.
    }
}

void App::activateMainWindow()
{
    Window1 *window = Window1::instance();
    window->show();
    bringBack(window);
}

bool App::event(QEvent *event)
{
    // Before the windows close: quitting closes the door first.
    if (event->type() == QEvent::Quit && !beginQuitting()) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::FileOpen) {
        requestOpenDocument(static_cast<QFileOpenEvent *>(event)->file());
        return true;
    }
    return QApplication::event(event);
}

void App::Preferences(const QString &mode)
{
    // A problem found while reading is told by Event_Open once the main
    // window stands; nothing runs between the reading and the window.
    if (mode == u'R')
        m_readProblem = m_settings.read(*this);
    else if (mode == u'S') {
        const QString problem = m_settings.save(*this);
        if (!problem.isEmpty())
            showMessage(problem);
    }
}

void App::showMessage(const QString &text)
{
    Cursor::showArrow();
    wMessage *window = wMessage::instance();
    window->setText(text);
    window->exec();
}

ListOutcome App::rebuild()
{
    const ListOutcome outcome = processFile(*this, calendar, *Window1::instance());
    // The file stays listed as it was; only the new list did not fit.
    if (outcome.listKept)
        showMessage(QStringLiteral("The list could not be rebuilt: ") +
                    CalendarCache::notEnoughMemory());
    return outcome;
}

QString App::ProcessFile()
{
    return rebuild().problem;
}

bool App::rebuildList()
{
    return !rebuild().listKept;
}

void App::setDateRange()
{
    ::setDateRange(*this, Date::now(), *Window1::instance());
}

void App::listPeriod(const Date &from, const Date &to)
{
    Window1::instance()->listPeriod(from, to);
}

void App::ExportDataCSV()
{
    Window1 *window = Window1::instance();
    const EventListModel &list = window->listModel();
    exportListToCsv(*this, list, list, window);
}

MySqlSettings App::connectionSettings()
{
    m_settings.readPasswordAgain(*this);
    return mySql();
}

void App::takeTypedPassword(const QString &password)
{
    m_settings.takeTypedPassword(*this, password);
}

QString App::chkMySQL(const MySqlSettings &settings, bool getColumns)
{
    return checkMySql(settings, getColumns, MySQLtable);
}

void App::ExportDataMySQL()
{
    if (const QString hidden = checkShownColumns(MySQLmatch, colStatus); !hidden.isEmpty()) {
        showMessage(hidden);
        return;
    }
    Cursor::showWait();
    showMessage(exportToMySql(connectionSettings(), MySQLmatch, Window1::instance()->listModel()));
}
