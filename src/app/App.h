#pragma once

#include "AppContext.h"
#include "AppleEvent.h"
#include "CalendarCache.h"
#include "CredentialStore.h"
#include "ProcessFile.h"
#include "RequestGate.h"
#include "SettingsFile.h"
#include "UpdateCheck.h"

#include <QApplication>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <vector>

class ApplicationBus;

// The application object: the shared state, start-up and shutdown, the
// routes by which a file arrives, and the operations that the windows reach
// through app().
class App : public QApplication, public AppContext
{
    Q_OBJECT

public:
    // `credentials` holds the MySQL password; tests give one of their own.
    App(int &argc, char **argv, CredentialStore credentials = CredentialStore());

    // The application object, with what only start-up and the desktop use.
    static App &instance();

    // The routes of a file that the desktop hands over; see requestOpenDocument.
    bool Event_HandleAppleEvent(const AppleEvent &event, const QString &eventClass,
                                const QString &eventID);
    void Event_OpenDocument(const QString &document);
    // The settings, the main window, then the update check at `updateServer`.
    void Event_Open(const QString &updateServer = UpdateCheck::configuredServer());
    // The program's start, from the event loop so that a quit during the
    // update check ends it: Event_Open, then the default window unless the
    // program quits.
    void startUp(const QString &updateServer = UpdateCheck::configuredServer());
    // Offers the download page when `server` announces a newer version.
    void updateCheck(const QString &server);
    // How long the update check waits without progress.
    int updateCheckInactivityMs() const { return m_updateCheckInactivityMs; }
    void setUpdateCheckInactivityMs(int ms) { m_updateCheckInactivityMs = ms; }
    void Event_Close();

    // Menu handlers; each reports the command as handled.
    bool _FileOpen_Action();
    bool _HelpAboutOrvanel_Action();
    bool _FileClose_Action();
    bool _Preferences_Action();

    // The open dialog's route of a file.
    void GetFile();

    QString ProcessFile() override;
    bool rebuildList() override;
    void listArrivedFile(const QString &arrived) override;
    void Preferences(const QString &mode) override;
    void ExportDataCSV() override;
    MySqlSettings connectionSettings() override;
    void takeTypedPassword(const QString &password) override;
    QString chkMySQL(const MySqlSettings &settings, bool getColumns) override;
    void ExportDataMySQL() override;
    void showMessage(const QString &text) override;
    void setDateRange() override;
    void listPeriod(const Date &from, const Date &to) override;

    // The desktop's requests, handed to Event_OpenDocument,
    // Event_HandleAppleEvent or activateMainWindow one after the other in
    // the order they came, each once the request gate lets it run. A request
    // to show the program also gives an open modal window the focus back at
    // once.
    void requestOpenDocument(const QString &document);
    void requestAppleEvent(const AppleEvent &event);
    void requestActivation();
    // A file: URL of another machine, which is not opened: a message says
    // so in its turn.
    void requestRefusal(const QUrl &url);
    // Takes the requests of later starts that arrive on the session bus,
    // also those answered before; the bus takes no call once the program
    // begins to quit, and lets go of its name once the settings are saved.
    void takeRequestsFrom(ApplicationBus &bus);
    // Whether the program has begun to quit.
    bool quitting() const { return m_gate.state() == RequestGate::State::Closing; }
    // Shows the main window, creating it when it is closed, un-minimised,
    // raised and active.
    void activateMainWindow();

    // The calendar read last; every rebuild lists from its kept lines.
    CalendarCache calendar;

    bool notify(QObject *receiver, QEvent *event) override;

protected:
    bool event(QEvent *event) override;

private:
    // ProcessFile's rebuild and what it tells.
    ListOutcome rebuild();
    void bindMenuHandler(const QString &itemName, bool (App::*handler)());
    void deliver(std::function<void()> request);
    // Runs the held requests in order while nothing holds them.
    void runHeld();
    bool mayRunRequests() const;
    // Closes the gate and the bus unless a request that a later start has
    // been told of is still to run; false then, and the quit waits for it.
    bool beginQuitting();
    // Tells the user that a handler ran out of memory and was abandoned.
    void tellLackOfMemory();

    CredentialStore m_credentials;
    SettingsFile m_settings;
    QString m_readProblem;
    int m_updateCheckInactivityMs = UpdateCheck::InactivityMs;
    RequestGate m_gate;
    std::vector<std::function<void()>> m_held;
    QPointer<ApplicationBus> m_bus;
    // A quit that waits for the held requests.
    bool m_quitWanted = false;
    bool m_tellingLackOfMemory = false;
};
