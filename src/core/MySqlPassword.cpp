/*
 * Tracks the password and its keyring state as SettingsFile feeds it: an older file line or a
 * keyring read first, then typed passwords, with stored() after each keyring write that succeeds.
 */
#include "MySqlPassword.h"

void MySqlPassword::takeFileLine(const QByteArray &line, const QString &password)
{
    *this = {};
    m_text = password;
    m_known = true;
    m_fileLine = line;
}

void MySqlPassword::takeRead(const CredentialStore::ReadResult &read)
{
    // A failed read leaves the text empty and unknown, so mustBeStored stays false and nothing
    // overwrites the keyring.
    const bool answered = read.error.isEmpty();
    *this = {};
    m_known = answered;
    m_askAgain = !answered;
    if (answered) {
        m_text = read.password;
        m_stored = read.password;
    }
}

void MySqlPassword::takeTyped(const QString &password)
{
    if (m_known && password == m_text)
        return;
    m_text = password;
    m_known = true;
    m_askAgain = false;
    m_typed = true;
    m_fileLine.clear();
}

void MySqlPassword::stored()
{
    m_stored = m_text;
    m_typed = false;
    m_fileLine.clear();
}
