#pragma once

#include "AppState.h"
#include "CredentialStore.h"
#include "MySqlPassword.h"

class QIODevice;

// The settings file "orvanel-prefs.ini" and the password beside it in the
// credential store. It alone decides what the MySQL password is; the state's
// MySQL[MySQLPassword] shows what it decided.
class SettingsFile
{
public:
    SettingsFile(QString path, CredentialStore &store);

    // "$XDG_CONFIG_HOME/orvanel-prefs.ini" (~/.config when unset).
    static QString defaultPath();

    const QString &path() const { return m_path; }

    // Reads the file into `state`, creating it with the default content when it
    // is missing. Lines end at LF, CR LF or CR. A damaged file reads as far as
    // it goes; one that cannot be read to its end gives the defaults and is
    // never written. Returns the text to show, empty when there is nothing to
    // tell.
    QString read(AppState &state);
    // The same from `device`, open for reading, in place of the file.
    QString read(AppState &state, QIODevice &device);
    // Reads the password from the store again when it could not be read
    // before and nothing was typed since.
    void readPasswordAgain(AppState &state);
    // Takes a password that the user typed; the store gets it at the next save.
    void takeTypedPassword(AppState &state, const QString &password);
    // Stores the password when the store is not known to hold it, then
    // rewrites the whole file from `state`. Returns the text to show, empty
    // for success.
    QString save(const AppState &state);

    const MySqlPassword &password() const { return m_password; }

    // One value line: the hexadecimal text of the value's Base64 form.
    static QByteArray encodeValue(const QString &value);
    // The reverse; anything that is not such a line decodes to the empty text.
    static QString decodeValue(QByteArrayView line);

private:
    // Fills `state` from the file's content.
    QString take(AppState &state, const QByteArray &content);
    // Gives `state` the defaults for a file that cannot be read.
    QString unreadable(AppState &state, const QString &reason);
    // The password decided here into the state.
    void showPassword(AppState &state) const;
    QString writeFile(const AppState &state) const;

    QString m_path;
    CredentialStore &m_store;
    // The file exists but could not be read.
    bool m_unread = false;
    MySqlPassword m_password;
};
