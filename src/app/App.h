#pragma once

#include "AppState.h"
#include "CredentialStore.h"
#include "SettingsFile.h"

#include <QApplication>

// The application object: the shared state and the operations that every
// window reaches through app().
class App : public QApplication, public AppState
{
    Q_OBJECT

public:
    App(int &argc, char **argv);

    static constexpr const char *ShortVersion = "4.5";

    void Event_Open();
    // Offers the download page when `server` announces a newer version.
    void updateCheck(const QString &server);
    void Event_Close();

    // Menu handlers; each reports the command as handled.
    bool _FileOpen_Action();
    bool _HelpAboutOrvanel_Action();
    bool _FileClose_Action();
    bool _Preferences_Action();

    // "R" reads the settings file into the shared state, "S" rewrites it.
    void Preferences(const QString &mode);

    // Writes the main window's list to a CSV file that the user chooses.
    void ExportDataCSV();

    void showMessage(const QString &text);

private:
    void bindMenuHandler(const QString &itemName, bool (App::*handler)());

    CredentialStore m_credentials;
    SettingsFile m_settings;
};

App &app();
