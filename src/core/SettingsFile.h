#pragma once

#include "AppState.h"
#include "CredentialStore.h"

#include <optional>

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
    // is missing. A damaged file reads as far as it goes; one that cannot be
    // read at all gives the defaults and is never written. Returns the text to
    // show, empty when there is nothing to tell.
    QString read(AppState &state);
    // Reads the password from the store again when the last read failed.
    void readPasswordAgain(AppState &state);
    // Rewrites the whole file from `state` and stores the password when it
    // changed. Returns the text to show, empty for success.
    QString save(AppState &state);

    // One value line: the hexadecimal text of the value's Base64 form.
    static QByteArray encodeValue(const QString &value);
    // The reverse; anything that is not such a line decodes to the empty text.
    static QString decodeValue(QByteArrayView line);

private:
    void takeStored(AppState &state, const CredentialStore::ReadResult &stored);
    QString writeFile(const AppState &state) const;

    QString m_path;
    CredentialStore &m_store;
    // The file exists but could not be read.
    bool m_unread = false;
    // An older file's password line, written back as it was read until the
    // store holds that password.
    QByteArray m_passwordLine;
    // The password that the store is known to hold (empty: none).
    std::optional<QString> m_stored;
    // The last read of the store failed.
    bool m_storeUnread = false;
    // A failing keyring is told once per run, not at every save.
    bool m_passwordFailureShown = false;
};
