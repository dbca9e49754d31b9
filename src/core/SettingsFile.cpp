/*
 * Loads and saves the settings file: a few plain lines, then [mysql] and [mysql-table] sections
 * whose values are hex of wrapped Base64 of UTF-8. read opens the path through RegularFile and
 * creates the file from defaultContent when it is missing. take parses the lines into a separate
 * AppState before moving them into the caller's. The MySQL password goes to the keyring through
 * CredentialStore, with MySqlPassword tracking what it holds. save writes the keyring first and
 * then writeFile rewrites the whole file. A file that exists but cannot be read sets m_unread, and
 * save then writes nothing.
 */
#include "SettingsFile.h"

#include "CredentialStore.h"
#include "Numbers.h"
#include "RegularFile.h"
#include "Utf8Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <cerrno>
#include <optional>

namespace {

const QString fileName = QStringLiteral("orvanel-prefs.ini");
const QByteArray mysqlSection = "[mysql]";
const QByteArray mappingSection = "[mysql-table]";
const QByteArray defaultContent = "0\n1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1\n,\n0.0\n\n";

// The file's lines without their terminators: a line ends at LF, CR LF or
// CR, so that a file written on any platform reads whole. A final empty line
// is no entry, but a last value line without a line end is kept.
QList<QByteArray> splitLines(const QByteArray &content)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c != '\n' && c != '\r')
            continue;
        lines.append(content.sliced(start, i - start));
        // "a\r\nb\rc" gives "a", "b" and "c": a CR directly followed by LF ends one line, not two.
        if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < content.size())
        lines.append(content.sliced(start));
    // Only one empty line is dropped: "x\n\n" gives "x", while "x\n\n\n" gives "x" and one empty
    // line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The settings file as a device, read in blocks through RegularFile.
class FileDevice : public QIODevice
{
public:
    explicit FileDevice(RegularFile &file) : m_file(file) { open(ReadOnly | Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = m_file.read(data, size_t(maxSize));
        // The failure text becomes the device's errorString, which read() passes on as the reason.
        if (count < 0)
            setErrorString(m_file.failure());
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    RegularFile &m_file;
};

// Everything to the end of `device`; nothing when a read fails on the way,
// as the part read then passes for a whole file.
std::optional<QByteArray> readToEnd(QIODevice &device)
{
    QByteArray content;
    char block[16384];
    for (;;) {
        const qint64 count = device.read(block, sizeof block);
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return content;
        content.append(block, count);
    }
}

// The keyring's reason inside a sentence.
QString withoutFinalStop(QString reason)
{
    if (reason.endsWith(u'.'))
        reason.chop(1);
    return reason;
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
    // Only an absolute XDG_CONFIG_HOME is used. Unset, empty or relative falls back to
    // $HOME/.config.
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        folder = QDir::homePath() + QStringLiteral("/.config");
    return folder + u'/' + fileName;
}

QByteArray SettingsFile::encodeValue(const QString &value)
{
    const QByteArray base64 = value.toUtf8().toBase64();
    QByteArray wrapped;
    // The Base64 is broken into 76-character lines joined by CR LF. The hex step turns those
    // breaks into digits too, so each value stays one file line: "ab" becomes "YWI=" and then
    // "5957493D".
    for (qsizetype i = 0; i < base64.size(); i += 76) {
        if (i > 0)
            wrapped += "\r\n";
        wrapped += base64.mid(i, 76);
    }
    return wrapped.toHex().toUpper();
}

QString SettingsFile::decodeValue(QByteArrayView line)
{
    // Anything but an even run of hex digits reads as empty, as does Base64 that fails strict
    // decoding. The CR LF of long values is removed before decoding, and an empty line reads as
    // empty.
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
    return decoded ? utf8Text(*decoded) : QString();
}

QString SettingsFile::read(AppState &state)
{
    // A FIFO or a device at the path cannot hold the start.
    RegularFile file(m_path);
    // The file missing, or a folder on its path missing or not a folder, counts as a first start:
    // the defaults are written and taken, and later saves may write.
    if (file.error() == ENOENT || file.error() == ENOTDIR) {
        m_unread = false;
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QSaveFile created(m_path);
        const bool made = created.open(QIODevice::WriteOnly) &&
                          created.write(defaultContent) >= 0 && created.commit();
        // The defaults are taken whether or not the file was made, so the program runs either way.
        // When creation failed, that message replaces take's.
        const QString told = take(state, defaultContent);
        if (!made)
            return QStringLiteral("The settings file %1 could not be created: %2")
                .arg(m_path, created.errorString());
        return told;
    }
    // Any other failure to open, including a directory or FIFO at the path, goes to unreadable.
    if (!file.isOpen())
        return unreadable(state, file.failure());
    FileDevice device(file);
    return read(state, device);
}

QString SettingsFile::read(AppState &state, QIODevice &device)
{
    const std::optional<QByteArray> content = readToEnd(device);
    if (!content)
        return unreadable(state, device.errorString());
    // This is cleared only after a whole read, since a read failing midway went to unreadable
    // instead.
    m_unread = false;
    return take(state, *content);
}

QString SettingsFile::unreadable(AppState &state, const QString &reason)
{
    // Never written over: it holds the user's settings.
    m_unread = true;
    take(state, defaultContent);
    return QStringLiteral("The settings file %1 could not be read: %2. The program starts with the "
                          "default settings and leaves that file as it is: changes to the "
                          "settings will not be saved.")
        .arg(m_path, reason);
}

QString SettingsFile::take(AppState &state, const QByteArray &content)
{
    const QList<QByteArray> lines = splitLines(content);
    const auto line = [&lines](int index) {
        return index < lines.size() ? lines[index] : QByteArray();
    };

    // Filled apart and handed to `state` once the keyring has answered too,
    // so that nothing running meanwhile (a request that arrives) meets half
    // the settings.
    AppState read;
    read.prefsFirstLine = line(0);

    // Missing flags count as "1" and text that is no number as 0: "1.0.x" gives 1, 0, 0 and eight
    // 1s.
    const QList<QByteArray> flags = line(1).split('.');
    for (int i = 0; i < EventColumnCount; ++i)
        read.colStatus.append(leadingInteger(QString::fromLatin1(flags.value(i, "1"))));

    read.decSep = utf8Text(line(2));
    // Anything but "." or "," falls back to ",", the default's mark.
    if (read.decSep != u'.' && read.decSep != u',')
        read.decSep = QStringLiteral(",");

    const QList<QByteArray> order = line(3).split('.');
    read.sortCol = leadingInteger(QString::fromLatin1(order.value(0)));
    if (read.sortCol < 0 || read.sortCol >= EventColumnCount)
        read.sortCol = 0;
    // The range is read only from exactly two parts, "column.range": "3" and "3.1.2" both give 0.
    read.dateRange = order.size() == 2 ? leadingInteger(QString::fromLatin1(order.value(1))) : 0;

    QStringList *section = nullptr;
    QByteArray passwordLine;
    // Lines before the first section heading are ignored. Each later line is decoded into the
    // section named last, in order.
    for (qsizetype i = 4; i < lines.size(); ++i) {
        if (lines[i] == mysqlSection) {
            section = &read.MySQL;
        } else if (lines[i] == mappingSection) {
            section = &read.MySQLmatch;
        } else if (section) {
            // The raw line kept is the fourth [mysql] value, the one at MySQLPassword, so that
            // writeFile can put it back unchanged.
            if (section == &read.MySQL && section->size() == MySQLPassword)
                passwordLine = lines[i];
            section->append(decodeValue(lines[i]));
        }
    }
    while (read.MySQL.size() < MySQLsettingsCount)
        read.MySQL.append(QString());
    applyMatchStartValues(read.MySQLmatch);

    QString told;
    bool moved = false;
    // An empty password in the file means the keyring holds it. A keyring error is reported only
    // when a server is set.
    if (read.MySQL[MySQLPassword].isEmpty()) {
        const CredentialStore::ReadResult stored = m_store.readPassword();
        m_password.takeRead(stored);
        if (!stored.error.isEmpty() && !read.MySQL[MySQLServer].isEmpty())
            told = QStringLiteral("The MySQL password cannot be read from the keyring or kept in "
                                  "it: %1\rThe keyring is asked again before each connection to "
                                  "the MySQL server.")
                       .arg(stored.error);
    } else {
        // An older file with the password in it: its line stays as it was
        // until the keyring holds that password, and then leaves the file at
        // once.
        m_password.takeFileLine(passwordLine, read.MySQL[MySQLPassword]);
        // On success, stored() clears the kept line, and the file is rewritten at once without it.
        // An error from that rewrite is what read returns.
        const QString error = m_store.writePassword(m_password.text());
        if (error.isEmpty()) {
            m_password.stored();
            moved = true;
        } else {
            told = QStringLiteral("The MySQL password could not be saved in the keyring: %1\rIt "
                                  "stays in the settings file %2 until the keyring takes it.")
                       .arg(error, m_path);
        }
    }

    state.prefsFirstLine = std::move(read.prefsFirstLine);
    state.colStatus = std::move(read.colStatus);
    state.decSep = std::move(read.decSep);
    state.sortCol = read.sortCol;
    state.dateRange = read.dateRange;
    state.MySQL = std::move(read.MySQL);
    state.MySQLmatch = std::move(read.MySQLmatch);
    // This puts the keyring's or the file's password into the state's password slot; it is empty
    // when the keyring read failed.
    showPassword(state);
    return moved ? writeFile(state) : told;
}

void SettingsFile::showPassword(AppState &state) const
{
    // A state shorter than the password index is padded to all six texts first.
    if (state.MySQL.size() <= MySQLPassword)
        state.MySQL.resize(MySQLsettingsCount);
    state.MySQL[MySQLPassword] = m_password.text();
}

void SettingsFile::readPasswordAgain(AppState &state)
{
    // Asking again happens only after a failed keyring read with nothing typed since. A read that
    // fails again keeps it that way for the next connection.
    if (!m_password.mustAskAgain())
        return;
    m_password.takeRead(m_store.readPassword());
    showPassword(state);
}

void SettingsFile::takeTypedPassword(AppState &state, const QString &password)
{
    m_password.takeTyped(password);
    showPassword(state);
}

QString SettingsFile::save(const AppState &state)
{
    // Nothing is saved after an unreadable file, so the user's file is never replaced by the
    // defaults.
    if (m_unread)
        return {};
    QString keyringProblem;
    // A password that the keyring holds already is not written again: a
    // keyring that does not answer then costs no wait.
    if (m_password.mustBeStored()) {
        const QString error = m_store.writePassword(m_password.text());
        // On failure mustBeStored stays true, so each later save tries the keyring again. Only a
        // typed password's failure is reported.
        if (error.isEmpty())
            m_password.stored();
        else if (m_password.isTyped())
            keyringProblem = QStringLiteral("The MySQL password could not be saved in the keyring: "
                                            "%1; it is used until the program quits.")
                                 .arg(withoutFinalStop(error));
        // An older file's line that the keyring does not take was told at
        // the start, and stays in the file.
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
    // The password slot gets only the kept older line, usually empty, since the password itself
    // lives in the keyring.
    for (int i = 0; i < MySQLsettingsCount; ++i)
        content +=
            (i == MySQLPassword ? m_password.fileLine() : encodeValue(state.MySQL.value(i))) + '\n';
    content += mappingSection + '\n';
    for (const QString &entry : state.MySQLmatch)
        content += encodeValue(entry) + '\n';
    content += '\n';

    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the settings file only on commit, so a
    // failed write leaves the old file whole.
    QSaveFile file(m_path);
    // A short write counts as a failure too, and the message carries the save file's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return QStringLiteral("The settings could not be saved to %1: %2")
            .arg(m_path, file.errorString());
    return {};
}
