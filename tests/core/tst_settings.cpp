/*
 * Tests the settings file: header lines, a [mysql] section and a [mysql-table] section of encoded
 * values are read into an AppState and written back, and the MySQL password moves between the file
 * and a credential store. Each test gets a new temporary folder and a store entry named after the
 * process id and a rising counter, and cleanup empties that entry. Tests that need an unreachable,
 * frozen or locked keyring start this program again as a child in probe mode on another session
 * bus and check what it prints after each step. main chooses probe mode from its arguments before
 * running any test.
 */
#include "CredentialStore.h"
#include "PrivateKeyring.h"
#include "SettingsFile.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <cstring>
#include <functional>

// Reads and rewrites the settings file through the real Secret Service of the
// test session; every test uses a store entry of its own.
class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void missingFileIsCreated();
    void lineEnds_data();
    void lineEnds();
    void readFailure_data();
    void readFailure();
    void secondReadReplacesTheFirst();
    void headerLines_data();
    void headerLines();
    void sections_data();
    void sections();
    void valueEncoding();
    void damagedValues();
    void roundTrip();
    void escapedPartsRoundTrip();
    void passwordFromStore();
    void legacyPasswordMovesToStore();
    void emptyPasswordLeavesNoneInStore();
    void unreadableStoreKeepsItsPassword();
    void noKeyringIsToldWhenAServerIsSet_data();
    void noKeyringIsToldWhenAServerIsSet();
    void unansweredReadKeepsThePassword();
    void silentKeyringKeepsItsPassword();
    void freshKeyringHasNoPasswordToDelete();
    void failingStoreWriteIsToldOnce();
    void olderLineKeptUntilTheKeyringTakesIt();
    void typedPasswordReplacesTheOlderLine_data();
    void typedPasswordReplacesTheOlderLine();
    void lockedKeyringIsReadAgain();
    void unchangedPasswordIsNotWritten();
    void firstLineKeptByteForByte_data();
    void firstLineKeptByteForByte();
    void partEndingInBackslash();
    void unwritableFileIsReported();

private:
    // The cfg subfolder does not exist in a new temporary folder, so the first write must also
    // create that folder.
    QString path() const { return m_dir->filePath(QStringLiteral("cfg/orvanel-prefs.ini")); }
    // Writes content as the settings file, then reads it into a default AppState with the test's
    // store; the message of the read is dropped.
    AppState readState(const QByteArray &content);
    // "survivor" handed from an older settings file to the keyring at `bus`,
    // as at a first start.
    void storeThroughOlderFile(const QString &bus);

    // Replaced at each init, so each test and each data row starts in an empty folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Process id plus counter, so neither two tests nor two runs of this program share a keyring
    // entry.
    QString m_service;
    // Store for m_service with the wait of its one-argument constructor; cleanup empties it.
    std::unique_ptr<CredentialStore> m_store;
};

// Shorthand that turns a UTF-8 test value into one encoded value line of the settings file.
static QByteArray enc(const char *value)
{
    return SettingsFile::encodeValue(QString::fromUtf8(value));
}

// The mapping a read gives when the file has no [mysql-table] lines: MySQLmatchCount entries of
// "0:", with entry 11 as "H::" and entries 15 to 17 as "0:::".
static QStringList startMapping()
{
    QStringList mapping(MySQLmatchCount, QStringLiteral("0:"));
    mapping[11] = QStringLiteral("H::");
    for (int i = 15; i <= 17; ++i)
        mapping[i] = QStringLiteral("0:::");
    return mapping;
}

// Everything that a read fills, for comparing reads.
static QStringList settingsOf(const AppState &state)
{
    // Flattened into strings, so a single QCOMPARE shows the first setting that differs; the
    // password sits in MySQL, so it is compared too.
    QStringList flags;
    for (qint64 flag : state.colStatus)
        flags << QString::number(flag);
    return QStringList{QString::fromLatin1(state.prefsFirstLine), flags.join(u'.'), state.decSep,
                       QString::number(state.sortCol), QString::number(state.dateRange)} +
           state.MySQL + state.MySQLmatch;
}

// A settings file whose reads fail once its first `failAt` bytes have been
// given (-1: never), as a failing disk or network folder does.
class FailingDevice : public QIODevice
{
public:
    // Opened unbuffered at once, so each read of the reader reaches readData and the failure falls
    // at the exact byte.
    FailingDevice(QByteArray content, qint64 failAt)
        : m_content(std::move(content)), m_failAt(failAt)
    {
        open(ReadOnly | Unbuffered);
    }
    // Sequential like a pipe: there is no size to rely on and no seeking back.
    bool isSequential() const override { return true; }

protected:
    // Gives bytes up to failAt and fails with -1 on every call after that; with failAt -1 it gives
    // the whole content and then 0 for the end. E.g. with failAt 16384 and a request for 16384
    // bytes, the first call gives them all and the second fails.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_failAt >= 0 && m_given >= m_failAt) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 end = m_failAt >= 0 ? m_failAt : m_content.size();
        const qint64 count = std::min(maxSize, end - m_given);
        std::memcpy(data, m_content.constData() + m_given, size_t(count));
        m_given += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_content;
    qint64 m_failAt;
    qint64 m_given = 0;
};

// Runs before each test function and each data row; the static counter keeps rising over all of
// them.
void TestSettings::init()
{
    static int counter = 0;
    m_dir = std::make_unique<QTemporaryDir>();
    m_service =
        QStringLiteral("orvanel-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    m_store = std::make_unique<CredentialStore>(m_service);
}

// Writing an empty password leaves none in the store (see emptyPasswordLeavesNoneInStore), so no
// test leaves an entry in the session keyring.
void TestSettings::cleanup()
{
    m_store->writePassword(QString());
}

AppState TestSettings::readState(const QByteArray &content)
{
    TestSupport::writeFile(path(), content);
    AppState state;
    SettingsFile(path(), *m_store).read(state);
    return state;
}

// Reading a missing file tells nothing, writes the default file and fills the defaults.
void TestSettings::missingFileIsCreated()
{
    AppState state;
    QCOMPARE(SettingsFile(path(), *m_store).read(state), QString());
    // The written flags line holds more flags than the eleven that the state keeps.
    QCOMPARE(TestSupport::readFile(path()),
             QByteArray("0\n1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1\n,\n0.0\n\n"));
    QCOMPARE(state.prefsFirstLine, QByteArray("0"));
    QCOMPARE(state.colStatus, QList<qint64>(11, 1));
    QCOMPARE(state.decSep, QStringLiteral(","));
    QCOMPARE(state.sortCol, 0);
    QCOMPARE(state.dateRange, 0);
    QCOMPARE(state.MySQL, QStringList(6));
    QCOMPARE(state.MySQLmatch, startMapping());
}

void TestSettings::lineEnds_data()
{
    QTest::addColumn<QByteArray>("lineEnd"); // empty: each line its own

    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("CR") << QByteArray("\r");
    QTest::newRow("mixed") << QByteArray();
}

void TestSettings::lineEnds()
{
    // The same settings, with a value long enough to break its Base64 text.
    QFETCH(QByteArray, lineEnd);
    // Three flags, "." as separator, sort column 5 and date range 3; the fourth connection value,
    // the password line, is empty.
    const QByteArrayList lines = {"v7",
                                  "1.0.2",
                                  ".",
                                  "5.3",
                                  "",
                                  "[mysql]",
                                  enc("db.example"),
                                  enc("3307"),
                                  enc("ann"),
                                  "",
                                  enc("cal"),
                                  enc("events"),
                                  "[mysql-table]",
                                  enc("1:title"),
                                  enc(QByteArray(90, 'x')),
                                  ""};
    // A CR never stands right before the LF of an empty line: that is a CR LF.
    const QByteArrayList mixed = {"\r", "\r\n", "\n"};
    QByteArray content;
    QByteArray withLf;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Mixed ends cycle CR, CR LF, LF by line index: "v7" ends in CR, "1.0.2" in CR LF, "." in
        // LF.
        content += lines[i] + (lineEnd.isEmpty() ? mixed[i % mixed.size()] : lineEnd);
        withLf += lines[i] + '\n';
    }
    // The same lines with LF alone give the reference; the two checks after it make sure the
    // server and the long value were really read, so a reference of defaults alone cannot pass.
    const AppState expected = readState(withLf);
    QCOMPARE(expected.MySQL[MySQLServer], QStringLiteral("db.example"));
    QCOMPARE(expected.MySQLmatch[1], QString(90, u'x'));

    AppState state = readState(content);
    QCOMPARE(settingsOf(state), settingsOf(expected));
    // Written back, the file reads alike and keeps its first line.
    QCOMPARE(SettingsFile(path(), *m_store).save(state), QString());
    // The three flags read are padded to eleven with 1, and the first line and the other header
    // values come back as they were.
    QVERIFY(TestSupport::readFile(path()).startsWith("v7\n1.0.2.1.1.1.1.1.1.1.1\n.\n5.3\n"));
    QCOMPARE(settingsOf(readState(TestSupport::readFile(path()))), settingsOf(expected));
}

void TestSettings::readFailure_data()
{
    // The content is over 16 KB, so the reader needs more than one block.
    QTest::addColumn<int>("failAt"); // bytes given before reads fail; -1: never
    QTest::addColumn<bool>("read");

    // Over 16 KB: the reader needs more than one block.
    QTest::newRow("never") << -1 << true;
    QTest::newRow("at the first byte") << 0 << false;
    // The break falls inside the long encoded value: 12000 bytes, encoded, far outrun the first
    // 16384.
    QTest::newRow("after the first block") << 16384 << false;
    // -2 and -3 are worked out in readFailure from the content: the first line end after byte
    // 16384, and the size of the content.
    QTest::newRow("at a line end") << -2 << false;
    // Every byte arrives, but the read after them fails instead of telling the end; that is a
    // failed read all the same.
    QTest::newRow("after the last byte") << -3 << false;
}

void TestSettings::readFailure()
{
    QFETCH(int, failAt);
    QFETCH(bool, read);
    const QByteArray content = "v1\n1.0\n.\n2.1\n\n[mysql]\n" + enc("db.example") + "\n\n\n\n\n\n" +
                               "[mysql-table]\n" + enc(QByteArray(12000, 'a')) + "\n" +
                               enc("2:notes") + "\n\n";
    // The line end of the long value: the reader has whole lines, but "2:notes" never arrives.
    if (failAt == -2)
        failAt = int(content.indexOf('\n', 16384) + 1);
    else if (failAt == -3)
        failAt = int(content.size());
    // The same content is on disk, so a save that rewrote the file would show as a change.
    TestSupport::writeFile(path(), content);

    AppState state;
    SettingsFile file(path(), *m_store);
    FailingDevice device(content, failAt);
    const QString told = file.read(state, device);
    AppState defaults;
    // A read of a path in a new folder gives the defaults that a failed read must match.
    SettingsFile(m_dir->filePath(QStringLiteral("new/orvanel-prefs.ini")), *m_store).read(defaults);
    if (read) {
        QCOMPARE(told, QString());
        QCOMPARE(state.MySQLmatch[1], QStringLiteral("2:notes"));
    } else {
        QCOMPARE(told, QStringLiteral("The settings file %1 could not be read: Input/output "
                                      "error. The program starts with the default settings and "
                                      "leaves that file as it is: changes to the settings will "
                                      "not be saved.")
                           .arg(path()));
        QCOMPARE(settingsOf(state), settingsOf(defaults));
        // Neither told again nor written, at "OK" or at quit.
        QCOMPARE(file.save(state), QString());
        QCOMPARE(TestSupport::readFile(path()), content);
    }
}

// Reading into a state that is already filled must give the same as reading into a new one, so a
// read replaces the lists and does not add to them.
void TestSettings::secondReadReplacesTheFirst()
{
    const QByteArray content = "0\n1.0.1\n.\n1.2\n\n[mysql]\n" + enc("db.example") +
                               "\n\n\n\n\n\n[mysql-table]\n" + enc("3:title") + "\n\n";
    const AppState once = readState(content);
    AppState twice = once;
    SettingsFile(path(), *m_store).read(twice);
    QCOMPARE(settingsOf(twice), settingsOf(once));
}

void TestSettings::headerLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<qint64>>("flags");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<qint64>("sortCol");
    QTest::addColumn<qint64>("dateRange");
    const QList<qint64> all(11, 1);
    auto with = [&all](int index, qint64 value) {
        QList<qint64> flags = all;
        flags[index] = value;
        return flags;
    };
    // The last header line is the sort column, then the date range.
    QTest::newRow("written by the program") << QByteArray("0\n1.1.1.1.1.1.1.1.1.1.1\n.\n4.2\n\n")
                                            << all << "." << qint64(4) << qint64(2);
    QTest::newRow("1.0 hides column 1")
        << QByteArray("0\n1.0\n,\n0.0\n") << with(1, 0) << "," << qint64(0) << qint64(0);
    QTest::newRow("a 2 is kept") << QByteArray("0\n1.1.2\n,\n0.0\n") << with(2, 2) << ","
                                 << qint64(0) << qint64(0);
    // Values other than 0 and 1 stay as they are; only an empty part reads as 0.
    QTest::newRow("-1 is kept") << QByteArray("0\n-1\n,\n0.0\n") << with(0, -1) << "," << qint64(0)
                                << qint64(0);
    QTest::newRow("empty part hides")
        << QByteArray("0\n1..1\n,\n0.0\n") << with(1, 0) << "," << qint64(0) << qint64(0);
    // An empty line is a single empty part: column 0 is hidden and the rest keep 1.
    QTest::newRow("empty flags line")
        << QByteArray("0\n\n,\n0.0\n") << with(0, 0) << "," << qint64(0) << qint64(0);
    // Only the first eleven parts count: the 0 at index 10 is kept, the two after it are dropped.
    QTest::newRow("parts after the eleventh")
        << QByteArray("0\n1.1.1.1.1.1.1.1.1.1.0.0.0\n,\n0.0\n") << with(10, 0) << "," << qint64(0)
        << qint64(0);
    // ';' is not taken: the separator falls back to ','.
    QTest::newRow("semicolon separator")
        << QByteArray("0\n1\n;\n0.0\n") << all << "," << qint64(0) << qint64(0);
    // A sort column outside 0 to 10 reads as 0 (here 12, later 11 and -1), while a date range such
    // as 3 or 9 is kept.
    QTest::newRow("12.3") << QByteArray("0\n1\n,\n12.3\n") << all << "," << qint64(0) << qint64(3);
    QTest::newRow("5") << QByteArray("0\n1\n,\n5\n") << all << "," << qint64(5) << qint64(0);
    // With a third part the date range reads as 0 and the sort column is kept.
    QTest::newRow("5.1.2") << QByteArray("0\n1\n,\n5.1.2\n") << all << "," << qint64(5)
                           << qint64(0);
    QTest::newRow("-1.2") << QByteArray("0\n1\n,\n-1.2\n") << all << "," << qint64(0) << qint64(2);
    QTest::newRow("3.9") << QByteArray("0\n1\n,\n3.9\n") << all << "," << qint64(3) << qint64(9);
    QTest::newRow("10.0") << QByteArray("0\n1\n,\n10.0\n") << all << "," << qint64(10) << qint64(0);
    QTest::newRow("11.0") << QByteArray("0\n1\n,\n11.0\n") << all << "," << qint64(0) << qint64(0);
    // An empty file reads like an empty flags line: only column 0 is hidden.
    QTest::newRow("empty file") << QByteArray() << with(0, 0) << "," << qint64(0) << qint64(0);
    // CR LF ends give the same as LF: column 1 hidden, sort column 2, date range 1.
    QTest::newRow("CR LF line ends") << QByteArray("0\r\n1.0\r\n.\r\n2.1\r\n\r\n") << with(1, 0)
                                     << "." << qint64(2) << qint64(1);
}

void TestSettings::headerLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<qint64>, flags);
    QFETCH(QString, separator);
    QFETCH(qint64, sortCol);
    QFETCH(qint64, dateRange);
    const AppState state = readState(content);
    QCOMPARE(state.colStatus, flags);
    QCOMPARE(state.decSep, separator);
    QCOMPARE(state.sortCol, sortCol);
    QCOMPARE(state.dateRange, dateRange);
    QCOMPARE(state.MySQL.size(), 6);
    QCOMPARE(state.MySQLmatch, startMapping());
}

void TestSettings::sections_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("mysql");
    QTest::addColumn<QStringList>("mapping"); // index=value pairs over the start mapping

    const QByteArray head = "0\n1\n,\n0.0\n\n";
    // The fourth value is an empty line, the password line of the file.
    QTest::newRow("values") << head + "[mysql]\n" + enc("db.example") + "\n" + enc("3306") + "\n" +
                                   enc("ann") + "\n\n" + enc("cal") + "\n" + enc("events") +
                                   "\n[mysql-table]\n" + enc("1:title") + "\n\n"
                            << QStringList{"db.example", "3306", "ann", "", "cal", "events"}
                            << QStringList{"0=1:title"};
    // A last value with no line end is still read: the two mapping lines fill entries 0 and 1.
    QTest::newRow("last value line without a line end is kept")
        << head + "[mysql]\n" + enc("h") + "\n[mysql-table]\n" + enc("2:x") + "\n" + enc("3:y")
        << QStringList{"h", "", "", "", "", ""} << QStringList{"0=2:x", "1=3:y"};
    QTest::newRow("last value line with a line end is kept")
        << head + "[mysql-table]\n" + enc("2:x") + "\n"
        << QStringList(6) << QStringList{"0=2:x"};
    // Lines before the first section header belong to no section and are dropped, even when
    // encoded.
    QTest::newRow("lines before the first section are ignored")
        << head + "junk\n" + enc("lost") + "\n[mysql]\n" + enc("h") + "\n\n"
        << QStringList{"h", "", "", "", "", ""} << QStringList{};
    // The order of the two sections does not matter.
    QTest::newRow("mapping before connection")
        << head + "[mysql-table]\n" + enc("4:a") + "\n[mysql]\n" + enc("h") + "\n\n"
        << QStringList{"h", "", "", "", "", ""} << QStringList{"0=4:a"};
    // A seventh connection value is kept when read, though a save writes six (see roundTrip).
    QTest::newRow("seven connection values")
        << head + "[mysql]\n" + enc("1") + "\n" + enc("2") + "\n" + enc("3") + "\n\n" + enc("5") +
               "\n" + enc("6") + "\n" + enc("7") + "\n\n"
        << QStringList{"1", "2", "3", "", "5", "6", "7"} << QStringList{};
    // Eleven "0:" lines fill entries 0 to 10, so the next line replaces the "H::" start value of
    // entry 11.
    QTest::newRow("entry 11 other than 0: stays")
        << head + "[mysql-table]\n" + QByteArray(11, '\n').replace("\n", enc("0:") + "\n") +
               enc("1:hours:h") + "\n\n"
        << QStringList(6) << QStringList{"11=1:hours:h"};
    // Fifteen "0:" lines fill entries 0 to 14, so the three lines after them land on entries 15 to
    // 17.
    QByteArray extras = head + "[mysql-table]\n";
    for (int i = 0; i < 15; ++i)
        extras += enc("0:") + "\n";
    extras += enc("0:") + "\n" + enc("2:col:desc:select") + "\n" + enc("1:c::") + "\n\n";
    // "0:" and "2:col:desc:select" gain "::", while "1:c::", which already ends in two empty
    // parts, stays as it is.
    QTest::newRow("extra fields get ::")
        << extras << QStringList(6) << QStringList{"15=0:::", "16=2:col:desc:select::", "17=1:c::"};
}

void TestSettings::sections()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, mysql);
    QFETCH(QStringList, mapping);
    const AppState state = readState(content);
    QStringList expected = startMapping();
    // Each "index=value" pair replaces one entry of the start mapping; e.g. "11=1:hours:h" sets
    // entry 11.
    for (const QString &pair : mapping) {
        const qsizetype eq = pair.indexOf(u'=');
        expected[pair.left(eq).toInt()] = pair.mid(eq + 1);
    }
    QCOMPARE(state.MySQL, mysql);
    QCOMPARE(state.MySQLmatch, expected);
}

void TestSettings::valueEncoding()
{
    // A value is written as the hexadecimal of its Base64 text; reading also takes lower-case
    // digits, and an empty value gives an empty line.
    QCOMPARE(SettingsFile::encodeValue(QStringLiteral("0:")), QByteArray("4D446F3D"));
    QCOMPARE(SettingsFile::encodeValue(QString()), QByteArray());
    QCOMPARE(SettingsFile::decodeValue("4d446f3d"), QStringLiteral("0:"));

    // 58 bytes or more break the Base64 text, yet the value stays on one line.
    const QString select = QStringLiteral(
        "15:-1:project_id:Project:select id, text from projects where owner = 'ann' order by text");
    const QByteArray line = SettingsFile::encodeValue(select);
    // The CR LF breaks of the Base64 text lie inside the hexadecimal, so the file line holds no
    // raw line end.
    QVERIFY(!line.contains('\n'));
    QVERIFY(QByteArray::fromHex(line).contains("\r\n"));
    QCOMPARE(SettingsFile::decodeValue(line), select);
    // Non-Latin text, including a character beyond the Basic Multilingual Plane, comes back
    // unchanged.
    const QString unicode = QStringLiteral("Zürich – 会議 🗓");
    QCOMPARE(SettingsFile::decodeValue(SettingsFile::encodeValue(unicode)), unicode);
    // A U+FEFF that begins a value is part of it.
    const QString marked = QStringLiteral("\uFEFFK");
    QCOMPARE(SettingsFile::decodeValue(SettingsFile::encodeValue(marked)), marked);
}

void TestSettings::damagedValues()
{
    // Each way a value can fail to decode gives an empty value instead of an error.
    QCOMPARE(SettingsFile::decodeValue("4D446F3"), QString());  // odd length
    QCOMPARE(SettingsFile::decodeValue("4D446G3D"), QString()); // not hexadecimal
    QCOMPARE(SettingsFile::decodeValue("2A2A2A2A"), QString()); // not Base64
    QCOMPARE(SettingsFile::decodeValue("hello world"), QString());
    // A damaged file still reads: its bad value lines give empty values and the list keeps its six
    // entries.
    const AppState state = readState("0\n1\n,\n0.0\n\n[mysql]\nZZ\n\xff\xfe\n");
    QCOMPARE(state.MySQL, QStringList(6));
}

void TestSettings::roundTrip()
{
    AppState state;
    SettingsFile file(path(), *m_store);
    file.read(state);
    // The first line is written back byte for byte, whatever it holds.
    state.prefsFirstLine = "kept as it was";
    state.colStatus = {1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 2};
    state.decSep = QStringLiteral(".");
    state.sortCol = 3;
    state.dateRange = 2;
    // Seven values, of which a save writes only six.
    state.MySQL = QStringList{"db", "3307", "ann", "", "cal", "events", "dropped"};
    // Taking the typed password also puts it in the state, as the next check shows.
    file.takeTypedPassword(state, QStringLiteral("s3cret"));
    QCOMPARE(state.MySQL[MySQLPassword], QStringLiteral("s3cret"));
    state.MySQLmatch[0] = QStringLiteral("1:line_no (int)");
    state.MySQLmatch[15] = QStringLiteral("-1:project:Project:select id, text from p::");
    // An entry added after the last one is also saved and read back.
    state.MySQLmatch.append(QStringLiteral("22nd entry"));
    QCOMPARE(file.save(state), QString());

    const QByteArray written = TestSupport::readFile(path());
    QVERIFY(written.startsWith("kept as it was\n1.0.1.1.0.1.1.0.1.1.2\n.\n3.2\n\n[mysql]\n"));
    QVERIFY(written.endsWith("\n\n"));
    // The password goes to the store and never to the file, neither plain nor encoded; its line
    // stays empty.
    QVERIFY(!written.contains(SettingsFile::encodeValue(QStringLiteral("s3cret"))));
    QVERIFY(!written.contains("s3cret"));
    QCOMPARE(written.split('\n').at(9), QByteArray()); // the password's line

    AppState back;
    SettingsFile(path(), *m_store).read(back);
    QCOMPARE(back.prefsFirstLine, state.prefsFirstLine);
    QCOMPARE(back.colStatus, state.colStatus);
    QCOMPARE(back.decSep, state.decSep);
    QCOMPARE(back.sortCol, state.sortCol);
    QCOMPARE(back.dateRange, state.dateRange);
    QCOMPARE(back.MySQL, state.MySQL.mid(0, 6));
    QCOMPARE(back.MySQLmatch, state.MySQLmatch);
}

void TestSettings::escapedPartsRoundTrip()
{
    AppState state;
    SettingsFile file(path(), *m_store);
    file.read(state);
    // Parts with ':', '\' and brackets must survive MatchEntry::text, the save, the read and
    // MatchEntry::parse; "C:\new\" even ends in a backslash.
    const QStringList extra = {"-1", "project:id", "Time: start",
                               "select id, date_format(d, '%H:%i') as text from t", R"(C:\new\)"};
    const QStringList unit = {"2", R"(unit (varchar(8)) \ x)", "h:m"};
    state.MySQLmatch[MatchExtraField1] = MatchEntry(extra).text();
    state.MySQLmatch[MatchHoursUnit] = MatchEntry(unit).text();
    QCOMPARE(file.save(state), QString());

    AppState back;
    SettingsFile(path(), *m_store).read(back);
    // An extra field gains its two empty parts at every start.
    QCOMPARE(MatchEntry::parse(back.MySQLmatch[MatchExtraField1]).parts(),
             extra + QStringList({"", ""}));
    QCOMPARE(MatchEntry::parse(back.MySQLmatch[MatchHoursUnit]).parts(), unit);
}

void TestSettings::passwordFromStore()
{
    // The password is only in the store, and the file's password line is empty.
    QCOMPARE(m_store->writePassword(QStringLiteral("from the keyring")), QString());
    TestSupport::writeFile(path(), "0\n1\n,\n0.0\n\n[mysql]\n" + enc("h") + "\n\n\n\n\n\n\n");
    AppState state;
    SettingsFile file(path(), *m_store);
    QCOMPARE(file.read(state), QString());
    // Taken from the store it counts as known, and it does not need to be stored again.
    QCOMPARE(state.MySQL[MySQLPassword], QStringLiteral("from the keyring"));
    QVERIFY(file.password().isKnown());
    QVERIFY(!file.password().mustBeStored());
}

void TestSettings::legacyPasswordMovesToStore()
{
    // A password left in the file's password line is moved to the store as the file is read.
    const AppState state = readState("0\n1\n,\n0.0\n\n[mysql]\n" + enc("h") + "\n\n\n" +
                                     enc("old secret") + "\n\n\n\n");
    QCOMPARE(state.MySQL[MySQLPassword], QStringLiteral("old secret"));
    QCOMPARE(m_store->readPassword().password, QStringLiteral("old secret"));
    // Rewritten at once, not at quit.
    const QByteArray rewritten = TestSupport::readFile(path());
    QVERIFY(!rewritten.contains(enc("old secret")));
    QCOMPARE(rewritten.split('\n').at(9), QByteArray());
    QVERIFY(rewritten.contains(enc("h")));
}

void TestSettings::emptyPasswordLeavesNoneInStore()
{
    // Typing an empty password and saving removes the stored one: the next read finds neither a
    // password nor an error.
    QCOMPARE(m_store->writePassword(QStringLiteral("to be removed")), QString());
    AppState state;
    SettingsFile file(path(), *m_store);
    file.read(state);
    QCOMPARE(state.MySQL[MySQLPassword], QStringLiteral("to be removed"));
    file.takeTypedPassword(state, QString());
    QCOMPARE(file.save(state), QString());
    const CredentialStore::ReadResult stored = m_store->readPassword();
    QCOMPARE(stored.error, QString());
    QCOMPARE(stored.password, QString());
}

// Runs this test program as a second process on the session bus at `bus`,
// where it works on `path` through a store waiting at most `timeoutMs`, step
// by step (see probe()). At each "pause" step `atPause` runs first. Returns
// what the process printed.
static QString runProbe(const QString &path, const QString &service, const QString &bus,
                        int timeoutMs = 3000, const QString &steps = QStringLiteral("read,save"),
                        const std::function<void()> &atPause = {})
{
    // Only the bus address changes, so the child talks to the keyring at bus and to no other.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    return TestSupport::runChild(
        {QStringLiteral("--probe"), path, service, QString::number(timeoutMs), steps}, env,
        atPause);
}

// The same without a session bus, so that the credential store cannot be
// reached.
static QString runWithoutStore(const QString &path, const QString &service)
{
    return runProbe(path, service, QStringLiteral("unix:path=/nonexistent"));
}

void TestSettings::unreadableStoreKeepsItsPassword()
{
    QCOMPARE(m_store->writePassword(QStringLiteral("survivor")), QString());
    const QString output = runWithoutStore(path(), m_service);
    // The child reads no password and does not count it as known, so its save leaves the stored
    // one alone.
    QVERIFY2(output.contains(QStringLiteral("password=[] known=0")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("save=[]")), qPrintable(output));
    QCOMPARE(m_store->readPassword().password, QStringLiteral("survivor"));
}

void TestSettings::noKeyringIsToldWhenAServerIsSet_data()
{
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<bool>("told");
    QTest::newRow("a server") << QByteArray("db.example") << true;
    QTest::newRow("no server") << QByteArray() << false;
}

void TestSettings::noKeyringIsToldWhenAServerIsSet()
{
    QFETCH(QByteArray, server);
    QFETCH(bool, told);
    TestSupport::writeFile(path(), "0\n1\n,\n0.0\n\n[mysql]\n" + enc(server) + "\n\n\n\n\n\n");
    const QString output = runWithoutStore(path(), m_service);
    // The keyring failure is told at the read only when a server is set; either way the password
    // stays unknown and the save tells nothing.
    QCOMPARE(output.startsWith(QStringLiteral("read=[The MySQL password cannot be read from the "
                                              "keyring or kept in it: ")),
             told);
    QVERIFY2(output.contains(QStringLiteral("known=0 save=[]")), qPrintable(output));
}

// A keyring that gives no answer in time (one waiting on an unlock prompt)
// must not pass for an empty one: the save at quit would delete the password.
void TestSettings::unansweredReadKeepsThePassword()
{
    QCOMPARE(m_store->writePassword(QStringLiteral("survivor")), QString());
    // A wait of 0 lets every read of the keyring time out.
    CredentialStore impatient(m_service, 0);
    const CredentialStore::ReadResult read = impatient.readPassword();
    QCOMPARE(read.error, QStringLiteral("The keyring is locked or did not answer within 0 s."));
    QCOMPARE(read.password, QString());

    TestSupport::writeFile(path(), "0\n1\n,\n0.0\n\n");
    AppState state;
    SettingsFile file(path(), impatient);
    file.read(state);
    QCOMPARE(state.MySQL[MySQLPassword], QString());
    QVERIFY(!file.password().isKnown());
    // A save with an unknown password must not touch the store: the test's own store still finds
    // the password.
    QCOMPARE(file.save(state), QString());
    QCOMPARE(m_store->readPassword().password, QStringLiteral("survivor"));
}

void TestSettings::silentKeyringKeepsItsPassword()
{
    START_PRIVATE_KEYRING(keyring, m_dir->path());
    // An older file hands the password to the keyring.
    TestSupport::writeFile(path(), "0\n1\n,\n0.0\n\n[mysql]\n\n\n\n" + enc("survivor") + "\n\n\n");
    // The first run hands the file's password to the private keyring.
    QString output = runProbe(path(), m_service, keyring.address());
    QVERIFY2(output.contains(QStringLiteral("password=[survivor] known=1 save=[]")),
             qPrintable(output));

    // Frozen, the keyring gives no answer within the child's 300 ms wait, so the password is
    // unknown and the save leaves it alone.
    keyring.setFrozen(true);
    output = runProbe(path(), m_service, keyring.address(), 300);
    QVERIFY2(output.contains(QStringLiteral("password=[] known=0 save=[]")), qPrintable(output));

    // Thawed again, the keyring still holds the password.
    keyring.setFrozen(false);
    output = runProbe(path(), m_service, keyring.address());
    QVERIFY2(output.contains(QStringLiteral("password=[survivor] known=1")), qPrintable(output));
}

void TestSettings::freshKeyringHasNoPasswordToDelete()
{
    START_PRIVATE_KEYRING(keyring, m_dir->path());
    // An empty keyring answers with no password; that counts as known, and the save has nothing to
    // delete.
    const QString output = runProbe(path(), m_service, keyring.address());
    QVERIFY2(output.contains(QStringLiteral("read=[] password=[] known=1 save=[]")),
             qPrintable(output));
}

void TestSettings::failingStoreWriteIsToldOnce()
{
    // An older file's password stays in it, as it was, until the keyring
    // takes it: without a keyring it would be kept nowhere.
    TestSupport::writeFile(path(), "0\n1\n,\n0.0\n\n[mysql]\n\n\n\n" + enc("legacy") + "\n\n\n");
    // Without a bus the move fails: the read tells it with the file's path, and the save stays
    // silent.
    QString output = runWithoutStore(path(), m_service);
    QVERIFY2(output.contains(QStringLiteral("read=[The MySQL password could not be saved")),
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("It stays in the settings file %1").arg(path())),
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("save=[]")), qPrintable(output));
    // The password line (index 9) still holds the older encoded value.
    QCOMPARE(TestSupport::readFile(path()).split('\n').value(9), enc("legacy"));

    // With a keyring the line moves into it.
    output = runProbe(path(), m_service, qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    QVERIFY2(output.contains(QStringLiteral("read=[] password=[legacy] known=1 save=[]")),
             qPrintable(output));
    QCOMPARE(TestSupport::readFile(path()).split('\n').value(9), QByteArray());
    QCOMPARE(m_store->readPassword().password, QStringLiteral("legacy"));
}

void TestSettings::olderLineKeptUntilTheKeyringTakesIt()
{
    // The keyring hangs at the start and answers again before the save.
    START_PRIVATE_KEYRING(keyring, m_dir->path());
    TestSupport::writeFile(path(), "0\n1\n,\n0.0\n\n[mysql]\n\n\n\n" + enc("legacy") + "\n\n\n");
    keyring.setFrozen(true);
    // At the pause the file must still hold the older line; the keyring is then thawed, so the
    // save that follows can move it.
    QString output = runProbe(
        path(), m_service, keyring.address(), 2000, QStringLiteral("read,pause,save"), [&] {
            QCOMPARE(TestSupport::readFile(path()).split('\n').value(9), enc("legacy"));
            keyring.setFrozen(false);
        });
    // The two sentences of the read's message are joined by a CR.
    QVERIFY2(output.startsWith(QStringLiteral("read=[The MySQL password could not be saved in the "
                                              "keyring: The keyring is locked or did not answer "
                                              "within 2 s.\rIt stays in the settings file")),
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("paused save=[]")), qPrintable(output));
    QCOMPARE(TestSupport::readFile(path()).split('\n').value(9), QByteArray());
    output = runProbe(path(), m_service, keyring.address());
    QVERIFY2(output.contains(QStringLiteral("read=[] password=[legacy] known=1")),
             qPrintable(output));
}

void TestSettings::typedPasswordReplacesTheOlderLine_data()
{
    QTest::addColumn<bool>("frozen"); // false: no keyring at all
    QTest::newRow("no keyring") << false;
    QTest::newRow("a keyring that does not answer") << true;
}

void TestSettings::typedPasswordReplacesTheOlderLine()
{
    QFETCH(bool, frozen);
    START_PRIVATE_KEYRING(keyring, m_dir->path());
    TestSupport::writeFile(path(), "0\n1\n,\n0.0\n\n[mysql]\n" + enc("db.example") + "\n\n\n" +
                                       enc("oldpass") + "\n\n\n");
    keyring.setFrozen(frozen);
    // A 300 ms wait; steps: read, type a new password, then save twice.
    const QString output = runProbe(
        path(), m_service, frozen ? keyring.address() : QStringLiteral("unix:path=/nonexistent"),
        300, QStringLiteral("read,type:newpassword123,save,save"));
    QVERIFY2(output.startsWith(QStringLiteral("read=[The MySQL password could not be saved in the "
                                              "keyring: ")),
             qPrintable(output));
    // Told at each save that fails, and used meanwhile.
    static const QRegularExpression told(QStringLiteral(
        "typed password=\\[newpassword123\\] "
        "save=\\[The MySQL password could not be saved in the keyring: [^\\]\\r]+; it is "
        "used until the program quits\\.\\] "
        "save=\\[The MySQL password could not be saved in the keyring: [^\\]\\r]+; it is "
        "used until the program quits\\.\\] \n$"));
    QVERIFY2(told.match(output).hasMatch(), qPrintable(output));
    // Neither the older password nor the typed one stays in the file.
    const QByteArray file = TestSupport::readFile(path());
    // The password line is empty, and neither password is anywhere in the file.
    QCOMPARE(file.split('\n').value(9), QByteArray());
    QVERIFY(!file.contains(enc("oldpass")));
    QVERIFY(!file.contains(enc("newpassword123")));

    // The next start never goes back to the older password; the writes that
    // went unanswered never reached the keyring.
    keyring.setFrozen(false);
    // With no keyring the next start knows no password; a thawed keyring answers with none, so the
    // password counts as known but is empty.
    const QString next = frozen ? runProbe(path(), m_service, keyring.address())
                                : runWithoutStore(path(), m_service);
    QVERIFY2(next.contains(QStringLiteral("password=[] known=%1").arg(int(frozen))),
             qPrintable(next));
}

void TestSettings::storeThroughOlderFile(const QString &bus)
{
    // With a server set, so that a keyring that cannot be read is told.
    TestSupport::writeFile(path(), "0\n1\n,\n0.0\n\n[mysql]\n" + enc("db.example") + "\n\n\n" +
                                       enc("survivor") + "\n\n\n");
    // The child moves the file's password into the keyring at bus.
    const QString output = runProbe(path(), m_service, bus);
    QVERIFY2(output.contains(QStringLiteral("password=[survivor] known=1 save=[]")),
             qPrintable(output));
}

void TestSettings::lockedKeyringIsReadAgain()
{
    START_PRIVATE_KEYRING(keyring, m_dir->path());
    storeThroughOlderFile(keyring.address());
    // Stop if the password did not reach the keyring: every later check would fail for that reason
    // alone.
    if (QTest::currentTestFailed())
        return;

    // Locked at start, told once; unlocked later, read before a connection.
    QCOMPARE(keyring.lock(), QString());
    // Read and save while locked, then pause while the test unlocks the keyring, read the password
    // again and save once more.
    QString output = runProbe(path(), m_service, keyring.address(), 3000,
                              QStringLiteral("read,save,pause,again,save"),
                              [&] { QCOMPARE(keyring.unlock(), QString()); });
    QVERIFY2(output.contains(QStringLiteral("read=[The MySQL password cannot be read from the "
                                            "keyring or kept in it: The keyring is locked.")),
             qPrintable(output));
    // The read again finds the password that the locked keyring held back.
    QVERIFY2(output.contains(QStringLiteral("password=[] known=0 save=[] paused again "
                                            "password=[survivor] known=1 save=[]")),
             qPrintable(output));
    output = runProbe(path(), m_service, keyring.address());
    QVERIFY2(output.contains(QStringLiteral("password=[survivor] known=1")), qPrintable(output));
}

void TestSettings::unchangedPasswordIsNotWritten()
{
    // Were it written, the save would wait for the frozen keyring as long
    // as the store waits: a minute.
    START_PRIVATE_KEYRING(keyring, m_dir->path());
    storeThroughOlderFile(keyring.address());
    if (QTest::currentTestFailed())
        return;

    // Started at the pause, just as the keyring freezes, so it measures the save alone.
    QElapsedTimer saving;
    const QString output = runProbe(path(), m_service, keyring.address(), 60000,
                                    QStringLiteral("read,pause,save"), [&] {
                                        keyring.setFrozen(true);
                                        saving.start();
                                    });
    // Well under the store's 60 s wait, so the save never wrote the unchanged password.
    QVERIFY2(saving.elapsed() < 20000, qPrintable(QString::number(saving.elapsed())));
    keyring.setFrozen(false);
    QVERIFY2(output.contains(QStringLiteral("password=[survivor] known=1 paused save=[]")),
             qPrintable(output));
}

void TestSettings::firstLineKeptByteForByte_data()
{
    QTest::addColumn<QByteArray>("fileStart");
    QTest::addColumn<QByteArray>("firstLine");
    // Bytes that are not UTF-8 are kept as they stand.
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe version \x80\xc3\n")
                               << QByteArray("\xff\xfe version \x80\xc3");
    QTest::newRow("UTF-8") << QByteArray("Z\xc3\xbcrich \xe2\x9c\x93\n")
                           << QByteArray("Z\xc3\xbcrich \xe2\x9c\x93");
    // A line end never belongs to the line: the next start would cut it off.
    QTest::newRow("CR CR LF") << QByteArray("v2\r\r\n") << QByteArray("v2");
    // A lone CR also ends the line, so only "a" is the first line.
    QTest::newRow("a carriage return ends it") << QByteArray("a\rb\n") << QByteArray("a");
}

void TestSettings::firstLineKeptByteForByte()
{
    QFETCH(QByteArray, fileStart);
    QFETCH(QByteArray, firstLine);
    // The rest of a header after the first line.
    AppState state = readState(fileStart + "1\n,\n0.0\n\n");
    QCOMPARE(state.prefsFirstLine, firstLine);
    QCOMPARE(SettingsFile(path(), *m_store).save(state), QString());
    QVERIFY(TestSupport::readFile(path()).startsWith(firstLine + "\n"));
    // The next start reads what was written, and writes it again unchanged.
    const QByteArray written = TestSupport::readFile(path());
    AppState next = readState(written);
    QCOMPARE(settingsOf(next), settingsOf(state));
    QCOMPARE(SettingsFile(path(), *m_store).save(next), QString());
    // Reading the written file and saving again gives the same bytes.
    QCOMPARE(TestSupport::readFile(path()), written);
}

void TestSettings::partEndingInBackslash()
{
    // Written by hand or by an older program: a lone "\" at the end of the
    // data part reads as itself, and the two parts that the start values
    // append must not turn it into an escaped ":".
    QByteArray content = "0\n1\n,\n0.0\n\n[mysql-table]\n";
    // Fills the entries before MatchExtraField1, so the next line lands on it.
    for (int i = 0; i < MatchExtraField1; ++i)
        content += enc("0:") + "\n";
    // "\:" stands for a ':' inside the data part, and the final "\" is on its own.
    content += enc(R"(-1:path:Folder:C\:\new\)") + "\n\n";
    AppState state = readState(content);
    const QStringList parts = {"-1", "path", "Folder", R"(C:\new\)", "", ""};
    QCOMPARE(MatchEntry::parse(state.MySQLmatch[MatchExtraField1]).parts(), parts);
    QCOMPARE(SettingsFile(path(), *m_store).save(state), QString());
    QCOMPARE(
        MatchEntry::parse(readState(TestSupport::readFile(path())).MySQLmatch[MatchExtraField1])
            .parts(),
        parts);
}

void TestSettings::unwritableFileIsReported()
{
    // A file where the folder should be, so the settings file cannot be created.
    TestSupport::writeFile(m_dir->filePath(QStringLiteral("blocker")), "a file, not a folder");
    AppState state;
    SettingsFile file(m_dir->filePath(QStringLiteral("blocker/orvanel-prefs.ini")), *m_store);
    QVERIFY(file.read(state).contains(QStringLiteral("could not be created")));
    QCOMPARE(state.colStatus, QList<qint64>(11, 1)); // the defaults all the same
    QVERIFY(file.save(state).contains(QStringLiteral("could not be saved")));
}

// The second process of runProbe: runs `steps` on the settings file `path`,
// printing what each gives: "read" and "save" as the program does them at
// start and quit, "again" the password read again before a connection,
// "type:TEXT" the password TEXT typed in the preferences, "pause" waits until
// runProbe lets it go on.
static int probe(const QString &path, const QString &service, int timeoutMs, const QString &steps)
{
    // Each step prints to stdout; output is written out at pause and at the end.
    CredentialStore store(service, timeoutMs);
    SettingsFile file(path, store);
    AppState state;
    QTextStream out(stdout);
    // Steps are separated by commas; a step that matches none of the branches is skipped.
    for (const QString &step : steps.split(u',')) {
        if (step == u"read") {
            const QString read = file.read(state);
            out << "read=[" << read << "] password=[" << state.MySQL[MySQLPassword]
                << "] known=" << int(file.password().isKnown()) << ' ';
        } else if (step == u"again") {
            file.readPasswordAgain(state);
            out << "again password=[" << state.MySQL[MySQLPassword]
                << "] known=" << int(file.password().isKnown()) << ' ';
        } else if (step.startsWith(u"type:")) {
            file.takeTypedPassword(state, step.mid(5));
            out << "typed password=[" << state.MySQL[MySQLPassword] << "] ";
        } else if (step == u"save") {
            out << "save=[" << file.save(state) << "] ";
        } else if (step == u"pause") {
            // Flushed first, so the parent sees everything printed so far while the child waits.
            out.flush();
            TestSupport::pauseChild();
        }
    }
    out << '\n';
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Five arguments after the program name, the first "--probe", run one probe instead of the
    // tests; a timeout that is no number reads as 0.
    if (argc == 6 && qstrcmp(argv[1], "--probe") == 0)
        return probe(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                     QByteArray(argv[4]).toInt(), QString::fromLocal8Bit(argv[5]));
    TestSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
