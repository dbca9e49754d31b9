#include "SettingsFile.h"

#include "CredentialStore.h"
#include "Numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

QString passwordFailure(const QString &error)
{
    return QStringLiteral("The MySQL password could not be saved in the keyring: %1").arg(error);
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
    QFile file(m_path);
    if (file.exists()) {
        if (file.open(QIODevice::ReadOnly))
            content = file.readAll();
    } else {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QSaveFile created(m_path);
        if (!created.open(QIODevice::WriteOnly) || created.write(defaultContent) < 0 ||
            !created.commit())
            message = QStringLiteral("The settings file %1 could not be created: %2")
                          .arg(m_path, created.errorString());
    }

    const QList<QByteArray> lines = splitLines(content);
    const auto line = [&lines](int index) {
        return index < lines.size() ? lines[index] : QByteArray();
    };

    state.prefsFirstLine = QString::fromUtf8(line(0));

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
    for (qsizetype i = 4; i < lines.size(); ++i) {
        if (lines[i] == mysqlSection)
            section = &state.MySQL;
        else if (lines[i] == mappingSection)
            section = &state.MySQLmatch;
        else if (section)
            section->append(decodeValue(lines[i]));
    }

    while (state.MySQL.size() < MySQLsettingsCount)
        state.MySQL.append(QString());
    applyMatchStartValues(state.MySQLmatch);

    if (state.MySQL[MySQLPassword].isEmpty()) {
        const CredentialStore::ReadResult stored = m_store.readPassword();
        state.MySQL[MySQLPassword] = stored.password;
        state.passwordKnown = stored.error.isEmpty();
    } else {
        // An older file with the password in it: move it into the store and
        // take it out of the file at once.
        state.passwordKnown = true;
        const QString error = m_store.writePassword(state.MySQL[MySQLPassword]);
        if (!error.isEmpty()) {
            m_passwordFailureShown = true;
            return passwordFailure(error);
        }
        const QString written = writeFile(state);
        if (!written.isEmpty())
            return written;
    }
    return message;
}

QString SettingsFile::save(AppState &state)
{
    const QString written = writeFile(state);
    if (!state.passwordKnown)
        return written;
    const QString error = m_store.writePassword(state.MySQL.value(MySQLPassword));
    if (error.isEmpty() || m_passwordFailureShown)
        return written;
    m_passwordFailureShown = true;
    return written.isEmpty() ? passwordFailure(error) : written + u'\r' + passwordFailure(error);
}

QString SettingsFile::writeFile(const AppState &state) const
{
    QByteArray content = state.prefsFirstLine.toUtf8() + '\n';
    QByteArrayList flags;
    for (int i = 0; i < EventColumnCount; ++i)
        flags.append(QByteArray::number(state.colStatus.value(i)));
    content += flags.join('.') + '\n';
    content += state.decSep.toUtf8() + '\n';
    content += QByteArray::number(state.sortCol) + '.' + QByteArray::number(state.dateRange) + '\n';
    content += '\n';
    content += mysqlSection + '\n';
    for (int i = 0; i < MySQLsettingsCount; ++i)
        content += (i == MySQLPassword ? QByteArray() : encodeValue(state.MySQL.value(i))) + '\n';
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
