#include "SettingsFile.h"

#include "CredentialStore.h"
#include "Numbers.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

namespace {

const QString fileName = QStringLiteral("orvanel-prefs.ini");
const QByteArray mysqlSection = "[mysql]";
const QByteArray mappingSection = "[mysql-table]";
const QByteArray defaultContent = "0\n1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1\n,\n0.0\n\n";

// The file's lines without their terminators. A final empty line is no entry,
// but a last value line without a line end is kept.
QList<QByteArray> splitLines(QByteArray content)
{
    content.replace("\r\n", "\n");
    QList<QByteArray> lines = content.split('\n');
    if (content.endsWith('\n'))
        lines.removeLast();
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

SettingsFile::SettingsFile(QString path, CredentialStore &store)
    : m_path(std::move(path)), m_store(store)
{}

QString SettingsFile::defaultPath()
{
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        folder = QDir::homePath() + QStringLiteral("/.config");
    return folder + u'/' + fileName;
}

QByteArray SettingsFile::encodeValue(const QString &value)
{
    const QByteArray base64 = value.toUtf8().toBase64();
    QByteArray wrapped;
    for (qsizetype i = 0; i < base64.size(); i += 76) {
        if (i > 0)
            wrapped += "\r\n";
        wrapped += base64.mid(i, 76);
    }
    return wrapped.toHex().toUpper();
}

QString SettingsFile::decodeValue(QByteArrayView line)
{
    if (line.size() % 2 != 0)
        return {};
    for (char c : line) {
        if (!isHexDigit(c))
            return {};
    }
    QByteArray base64 = QByteArray::fromHex(line.toByteArray());
    base64.removeIf([](char c) { return c == '\r' || c == '\n'; });
    const auto decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? QString::fromUtf8(*decoded) : QString();
}

QString SettingsFile::read(AppState &state)
{
    QString message;
    QByteArray content = defaultContent;
    // A FIFO or a device at the path cannot hold the start.
    RegularFile file(m_path);
    if (file.error() == ENOENT || file.error() == ENOTDIR) {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QSaveFile created(m_path);
        if (!created.open(QIODevice::WriteOnly) || created.write(defaultContent) < 0 ||
            !created.commit())
            message = QStringLiteral("The settings file %1 could not be created: %2")
                          .arg(m_path, created.errorString());
    } else {
        const QByteArray read = file.readAll();
        if (file.error() == 0) {
            content = read;
        } else {
            // Never written over: it holds the user's settings.
            m_unread = true;
            message = QStringLiteral("The settings file %1 could not be read: %2. The program "
                                     "starts with the default settings and leaves that file as "
                                     "it is: changes to the settings will not be saved.")
                          .arg(m_path, file.failure());
        }
    }

    const QList<QByteArray> lines = splitLines(content);
    const auto line = [&lines](int index) {
        return index < lines.size() ? lines[index] : QByteArray();
    };

    state.prefsFirstLine = line(0);

    QList<QByteArray> flags = line(1).split('.');
    for (int i = 0; i < EventColumnCount; ++i)
        state.colStatus.append(leadingInteger(QString::fromLatin1(flags.value(i, "1"))));

    state.decSep = QString::fromUtf8(line(2));
    if (state.decSep != u'.' && state.decSep != u',')
        state.decSep = QStringLiteral(",");

    const QList<QByteArray> order = line(3).split('.');
    state.sortCol = leadingInteger(QString::fromLatin1(order.value(0)));
    if (state.sortCol < 0 || state.sortCol >= EventColumnCount)
        state.sortCol = 0;
    state.dateRange = order.size() == 2 ? leadingInteger(QString::fromLatin1(order.value(1))) : 0;

    QStringList *section = nullptr;
    QByteArray passwordLine;
    for (qsizetype i = 4; i < lines.size(); ++i) {
        if (lines[i] == mysqlSection) {
            section = &state.MySQL;
        } else if (lines[i] == mappingSection) {
            section = &state.MySQLmatch;
        } else if (section) {
            if (section == &state.MySQL && section->size() == MySQLPassword)
                passwordLine = lines[i];
            section->append(decodeValue(lines[i]));
        }
    }

    while (state.MySQL.size() < MySQLsettingsCount)
        state.MySQL.append(QString());
    applyMatchStartValues(state.MySQLmatch);

    if (state.MySQL[MySQLPassword].isEmpty()) {
        const CredentialStore::ReadResult stored = m_store.readPassword();
        takeStored(state, stored);
        if (!stored.error.isEmpty() && !state.MySQL[MySQLServer].isEmpty() && message.isEmpty()) {
            m_passwordFailureShown = true;
            return QStringLiteral("The MySQL password cannot be read from the keyring or kept in "
                                  "it: %1\rThe keyring is asked again before each connection to "
                                  "the MySQL server.")
                .arg(stored.error);
        }
        return message;
    }
    // An older file with the password in it: its line stays as it was until
    // the keyring holds that password, and then leaves the file at once.
    state.passwordKnown = true;
    m_passwordLine = passwordLine;
    const QString error = m_store.writePassword(state.MySQL[MySQLPassword]);
    if (!error.isEmpty()) {
        m_passwordFailureShown = true;
        return QStringLiteral("The MySQL password could not be saved in the keyring: %1\rIt "
                              "stays in the settings file %2 until the keyring takes it.")
            .arg(error, m_path);
    }
    m_stored = state.MySQL[MySQLPassword];
    m_passwordLine.clear();
    return writeFile(state);
}

void SettingsFile::takeStored(AppState &state, const CredentialStore::ReadResult &stored)
{
    state.MySQL[MySQLPassword] = stored.password;
    state.passwordKnown = stored.error.isEmpty();
    m_storeUnread = !state.passwordKnown;
    if (state.passwordKnown)
        m_stored = stored.password;
}

void SettingsFile::readPasswordAgain(AppState &state)
{
    // A password typed since is the one that counts.
    if (m_storeUnread && !state.passwordKnown)
        takeStored(state, m_store.readPassword());
}

QString SettingsFile::save(AppState &state)
{
    if (m_unread)
        return {};
    QString keyringProblem;
    const QString password = state.MySQL.value(MySQLPassword);
    // A password unchanged since it was read is not written again: a keyring
    // that does not answer then costs no wait.
    if (state.passwordKnown && m_stored != password) {
        const QString error = m_store.writePassword(password);
        if (error.isEmpty()) {
            m_stored = password;
            m_passwordLine.clear();
        } else if (!m_passwordFailureShown) {
            m_passwordFailureShown = true;
            keyringProblem =
                QStringLiteral("The MySQL password could not be saved in the keyring: %1")
                    .arg(error);
        }
    }
    QStringList told = {writeFile(state), keyringProblem};
    told.removeAll(QString());
    return told.join(u'\r');
}

QString SettingsFile::writeFile(const AppState &state) const
{
    QByteArray content = state.prefsFirstLine + '\n';
    QByteArrayList flags;
    for (int i = 0; i < EventColumnCount; ++i)
        flags.append(QByteArray::number(state.colStatus.value(i)));
    content += flags.join('.') + '\n';
    content += state.decSep.toUtf8() + '\n';
    content += QByteArray::number(state.sortCol) + '.' + QByteArray::number(state.dateRange) + '\n';
    content += '\n';
    content += mysqlSection + '\n';
    for (int i = 0; i < MySQLsettingsCount; ++i)
        content += (i == MySQLPassword ? m_passwordLine : encodeValue(state.MySQL.value(i))) + '\n';
    content += mappingSection + '\n';
    for (const QString &entry : state.MySQLmatch)
        content += encodeValue(entry) + '\n';
    content += '\n';

    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return QStringLiteral("The settings could not be saved to %1: %2")
            .arg(m_path, file.errorString());
    return {};
}
