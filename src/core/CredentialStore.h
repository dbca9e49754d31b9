#pragma once

#include <QString>

// The MySQL password in the desktop's credential store (the Secret Service).
// Every call waits at most `timeoutMs`, so a keyring that asks for a password
// or never answers cannot hang the program.
class CredentialStore
{
public:
    static constexpr int TimeoutMs = 5000;
    explicit CredentialStore(QString service = QStringLiteral("orvanel"),
                             int timeoutMs = TimeoutMs);

    struct ReadResult
    {
        QString password; // empty when the store holds none
        QString error;    // not empty when the store is locked or could not be read in time
    };
    ReadResult readPassword() const;
    // Replaces the stored password; an empty one removes it. Returns the error
    // text, empty for success.
    QString writePassword(const QString &password) const;

private:
    QString m_service;
    int m_timeoutMs;
};
