#pragma once

#include "AppState.h"

class CredentialStore;

// The settings file "orvanel-prefs.ini" and the password beside it in the
// credential store.
class SettingsFile
{
public:
    SettingsFile(QString path, CredentialStore &store);

    // "$XDG_CONFIG_HOME/orvanel-prefs.ini" (~/.config when unset).
    static QString defaultPath();

    const QString &path() const { return m_path; }

    // Reads the file into `state`, creating it with the default content when it
    // is missing. A damaged file reads as far as it goes. Returns the text to
    // show, empty when there is nothing to tell.
    QString read(AppState &state);
    // Rewrites the whole file from `state` and stores the password. Returns the
    // text to show, empty for success.
    QString save(AppState &state);

    // One value line: the hexadecimal text of the value's Base64 form.
    static QByteArray encodeValue(const QString &value);
    // The reverse; anything that is not such a line decodes to the empty text.
    static QString decodeValue(QByteArrayView line);

private:
    QString writeFile(const AppState &state) const;

    QString m_path;
    CredentialStore &m_store;
    // A failing keyring is told once per run, not at every save.
    bool m_passwordFailureShown = false;
};
