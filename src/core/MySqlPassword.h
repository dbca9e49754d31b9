#pragma once

#include "CredentialStore.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The MySQL password of the settings and what is known of it: whether the
// keyring holds it, whether the keyring must be asked again, and which line
// the settings file keeps for it. SettingsFile alone changes it.
class MySqlPassword
{
public:
    // The password that connections use.
    const QString &text() const { return m_text; }
    // Whether text() is the password to keep. False until the settings were
    // read, and while the keyring could not be read and nothing was typed
    // since: nothing is written to the keyring then, so that it keeps what it
    // holds.
    bool isKnown() const { return m_known; }
    // The keyring could not be read and nothing was typed since: it is asked
    // again before each connection, as it may have been unlocked meanwhile.
    bool mustAskAgain() const { return m_askAgain; }
    // The keyring is not known to hold text(): the next save gives it.
    bool mustBeStored() const { return m_known && m_stored != m_text; }
    // text() was typed by the user and the keyring has not taken it yet.
    bool isTyped() const { return m_typed; }
    // The settings file's password line: an older file's line, kept as it
    // was until the keyring holds that password or another one is typed;
    // otherwise empty. A typed password never goes into the file.
    const QByteArray &fileLine() const { return m_fileLine; }

    // The password of an older file's line `line`.
    void takeFileLine(const QByteArray &line, const QString &password);
    // What a read of the keyring gave.
    void takeRead(const CredentialStore::ReadResult &read);
    // A password that the user typed: it replaces any other, the older line
    // included. The password in use typed again changes nothing.
    void takeTyped(const QString &password);
    // The keyring took text().
    void stored();

private:
    QString m_text;
    bool m_known = false;
    bool m_askAgain = false;
    bool m_typed = false;
    // The password that the keyring is known to hold (empty: none).
    std::optional<QString> m_stored;
    QByteArray m_fileLine;
};
