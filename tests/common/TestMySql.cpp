/*
 * Test helpers for MySQL and MariaDB. server() reads a shared server from environment variables.
 * TestDatabase creates a uniquely named database there through its own admin connection and drops
 * it on destruction. OwnMySqlServer starts a private server through a shell script and stops it by
 * its PID file. MySqlFaultProxy relays MySQL packets between a client and the server over a
 * loopback port; once a trigger command passes, it stalls or drops answers on that connection. The
 * proxy's accept and relay loops run on a thread of its own, which a pipe ends.
 */
#include "TestMySql.h"

#include "EventColumn.h"
#include "ListRole.h"
#include "MatchEntry.h"
#include "MySqlIdentifier.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QThread>
#include <QtDebug>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestMySql {

// This is empty when host, port, user or database is unset, so callers can skip; only the password
// may be empty.
std::optional<MySqlSettings> server()
{
    const auto variable = [](const char *name) {
        return qEnvironmentVariable(name);
    };
    const MySqlSettings settings = MySqlSettings::fromTexts(
        {variable("ORVANEL_TEST_MYSQL_HOST"), variable("ORVANEL_TEST_MYSQL_PORT"),
         variable("ORVANEL_TEST_MYSQL_USER"), variable("ORVANEL_TEST_MYSQL_PASSWORD"),
         variable("ORVANEL_TEST_MYSQL_DATABASE")});
    if (settings.server.isEmpty() || settings.port.isEmpty() || settings.user.isEmpty() ||
        settings.database.isEmpty())
        return std::nullopt;
    return settings;
}

// Lists every open Qt SQL connection except the TestDatabase admin ones, whose names carry the
// test-admin- prefix. What remains are connections opened by the code under test.
QStringList stepConnections()
{
    QStringList open = QSqlDatabase::connectionNames();
    open.removeIf([](const QString &name) { return name.startsWith(u"test-admin-"); });
    return open;
}

// The probe takes a free loopback port and stops listening when it leaves scope at return. The
// number names a port that was free a moment ago and that this code no longer listens on.
QString closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QString::number(probe.serverPort());
}

// Builds a one-column model whose header carries Summary under EventColumnRole; row i holds
// summaries[i].
std::unique_ptr<QStandardItemModel> summaryList(const QStringList &summaries)
{
    auto list = std::make_unique<QStandardItemModel>(int(summaries.size()), 1);
    list->setHeaderData(0, Qt::Horizontal, Summary, EventColumnRole);
    for (int row = 0; row < summaries.size(); ++row)
        list->setData(list->index(row, 0), summaries[row]);
    return list;
}

// Every column keeps its start value except Summary, which gets the chooser text at index 1 for
// the given column marked as text.
QStringList summaryInto(const QString &column)
{
    QStringList mapping;
    applyMatchStartValues(mapping);
    mapping[Summary] = MatchEntry::chooser(1, column + QStringLiteral(" (text)")).text();
    return mapping;
}

} // namespace TestMySql

// value() throws std::bad_optional_access when no server is configured, so callers check server()
// first.
TestDatabase::TestDatabase(const QString &suffix)
    : TestDatabase(TestMySql::server().value(), suffix)
{}

TestDatabase::TestDatabase(const MySqlSettings &server, const QString &suffix) : m_server(server)
{
    // The counter is shared by all instances, so two databases in one process never share a name.
    // For example, database test, PID 4242, the second instance and suffix _a give test_4242_2_a.
    static int count = 0;
    m_name = QStringLiteral("%1_%2_%3%4")
                 .arg(m_server.database)
                 .arg(QCoreApplication::applicationPid())
                 .arg(++count)
                 .arg(suffix);
    // The test-admin- prefix is what stepConnections filters out.
    m_connection = QStringLiteral("test-admin-") + m_name;
    m_admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_connection);
    m_admin.setHostName(m_server.server);
    m_admin.setPort(int(m_server.portNumber()));
    m_admin.setUserName(m_server.user);
    m_admin.setPassword(m_server.password);
    // A failed open is only warned about; the statements below then fail and warn as well.
    if (!m_admin.open())
        qWarning() << "test admin connection:" << m_admin.lastError().text();
    exec(QStringLiteral("CREATE DATABASE ") + quotedIdentifier(m_name));
    // USE makes the new database the default on this connection, so later statements name tables
    // without a database prefix.
    exec(QStringLiteral("USE ") + quotedIdentifier(m_name));
}

TestDatabase::~TestDatabase()
{
    // IF EXISTS keeps this quiet when the creation failed.
    exec(QStringLiteral("DROP DATABASE IF EXISTS ") + quotedIdentifier(m_name));
    m_admin.close();
    // The last handle is released before removeDatabase, which warns about a connection still in
    // use.
    m_admin = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

// Points the same server at the test database and the given table; clientPrints passes an empty
// table.
MySqlSettings TestDatabase::settings(const QString &table) const
{
    MySqlSettings settings = m_server;
    settings.database = m_name;
    settings.table = table;
    return settings;
}

bool TestDatabase::exec(const QString &sql)
{
    QSqlQuery query(m_admin);
    if (query.exec(sql))
        return true;
    qWarning() << "test SQL failed:" << sql << query.lastError().text();
    return false;
}

bool TestDatabase::createTable(const QString &table, const QString &definition)
{
    return exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quotedIdentifier(table), definition));
}

// Returns each result row as its column values in select order. It is empty when the statement
// fails or returns no rows.
QList<QVariantList> TestDatabase::rows(const QString &sql)
{
    QList<QVariantList> rows;
    QSqlQuery query(m_admin);
    if (!query.exec(sql)) {
        qWarning() << "test SQL failed:" << sql << query.lastError().text();
        return rows;
    }
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row.append(query.value(i));
        rows.append(row);
    }
    return rows;
}

QList<QStringList> TestDatabase::texts(const QString &table, const QStringList &columns,
                                       const QString &orderBy)
{
    // As the server writes them: "1.50", "2024-05-15 16:00:00".
    QStringList quoted;
    // Each column is cast on the server, so the driver hands back the server's text rather than
    // typed values.
    for (const QString &column : columns)
        quoted.append(QStringLiteral("CAST(%1 AS CHAR)").arg(quotedIdentifier(column)));
    QList<QStringList> texts;
    const QList<QVariantList> read =
        rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                 .arg(quoted.join(u','), quotedIdentifier(table), orderBy));
    for (const QVariantList &row : read) {
        QStringList values;
        for (const QVariant &value : row)
            values.append(value.isNull() ? QStringLiteral("\\N") : value.toString());
        texts.append(values);
    }
    return texts;
}

// Runs the statement through the mariadb command-line client on the test database. It returns the
// printed rows, tab-separated, headerless and unescaped because of --raw.
QByteArray TestDatabase::clientPrints(const QString &sql) const
{
    const MySqlSettings server = settings({});
    QProcess client;
    // The password from the environment, never on a command line.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MYSQL_PWD"), server.password);
    client.setProcessEnvironment(environment);
    client.start(QStringLiteral("mariadb"),
                 {"--no-defaults", "--default-character-set=utf8mb4", "--batch", "--raw",
                  "--skip-column-names", "--host", server.server, "--port", server.port, "--user",
                  server.user, "--database", server.database, "--execute", sql});
    // After 60 seconds or on a non-zero exit, the result is empty and stderr is logged.
    if (!client.waitForFinished(60000) || client.exitCode() != 0) {
        qWarning() << "mariadb:" << client.errorString() << client.readAllStandardError();
        return {};
    }
    QByteArray printed = client.readAllStandardOutput();
    // Drops the final byte, the newline after the last row; empty output stays empty.
    printed.chop(1);
    return printed;
}

namespace {

// The PID that a server of mariadb.sh wrote into its data folder; 0 when none.
qint64 serverPid(const QTemporaryDir &dir)
{
    // The path is relative to the folder that mariadb.sh was given as its first argument.
    QFile file(dir.filePath(QStringLiteral("mariadb/mysqld.pid")));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

} // namespace

OwnMySqlServer::OwnMySqlServer(const QStringList &options)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    QProcess start;
    // In the shell, $0 is the script and $@ its arguments: the folder, the general-log options and
    // the caller's options. The script's own output is sent to stderr, so stdout carries only the
    // port and password line.
    start.start(QStringLiteral("sh"),
                QStringList{QStringLiteral("-c"),
                            QStringLiteral(". \"$0\"; mariadb_start \"$@\" >&2; echo "
                                           "\"$ORVANEL_TEST_MYSQL_PORT "
                                           "$ORVANEL_TEST_MYSQL_PASSWORD\""),
                            QStringLiteral(ORVANEL_SCRIPTS_DIR "/mariadb.sh"), m_dir.path(),
                            QStringLiteral("--general-log"),
                            QStringLiteral("--general-log-file=") +
                                m_dir.filePath(QStringLiteral("general.log")),
                            QStringLiteral("--log-output=FILE")} +
                    options);
    // The script gets three minutes to bring the server up; if it fails, its stderr becomes the
    // error.
    if (!start.waitForFinished(180000) || start.exitCode() != 0) {
        m_error = QString::fromLocal8Bit(start.readAllStandardError());
        return;
    }
    // Expects exactly "port password", such as "33061 secret\n" giving ["33061", "secret\n"]; the
    // newline is trimmed below. A password with a space gives three parts and fails the check.
    const QStringList read = QString::fromLatin1(start.readAllStandardOutput()).split(u' ');
    m_pid = serverPid(m_dir);
    if (read.size() != 2 || m_pid <= 0) {
        m_error = QStringLiteral("mariadb.sh said: ") + read.join(u' ');
        return;
    }
    // Connects over loopback TCP by address, using the port and password the script printed.
    m_settings = MySqlSettings{QStringLiteral("127.0.0.1"),    read[0],
                               QStringLiteral("orvanel"),      read[1].trimmed(),
                               QStringLiteral("orvanel_test"), QString()};
}

OwnMySqlServer::~OwnMySqlServer()
{
    // The PID file is read again instead of using m_pid, so a server already gone, with no PID
    // file, is left alone.
    const qint64 pid = serverPid(m_dir);
    if (pid <= 0)
        return;
    ::kill(pid_t(pid), SIGTERM);
    // It removes its PID file once it has stopped; the folder goes after it.
    const QDeadlineTimer deadline(60000);
    // Polls every 20 ms for up to 60 seconds, so the server is down before m_dir's destructor
    // removes the folder, which runs after this body.
    while (serverPid(m_dir) > 0 && !deadline.hasExpired())
        QThread::msleep(20);
}

QByteArray OwnMySqlServer::generalLog() const
{
    QFile file(m_dir.filePath(QStringLiteral("general.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

// Loops because send may write only part of the data. MSG_NOSIGNAL makes a closed peer an error
// rather than SIGPIPE. Returns false on error or a zero-byte send.
bool sendAll(int socket, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

// A whole packet, as MySQL frames it: three bytes of length, one of
// sequence, the payload. Removed from the front of `data`; empty while the
// packet has not come whole.
QByteArray takePacket(QByteArray &data)
{
    if (data.size() < 4)
        return {};
    const auto byte = [&](int i) {
        return qsizetype(quint8(data[i]));
    };
    // For example, header bytes 05 00 00 01 give a 5-byte payload and a 9-byte packet; with only 7
    // bytes buffered, nothing is taken.
    const qsizetype size = 4 + (byte(0) | byte(1) << 8 | byte(2) << 16);
    if (data.size() < size)
        return {};
    const QByteArray packet = data.left(size);
    data.remove(0, size);
    return packet;
}

// The command bytes that the client library sends.
constexpr char queryCommand = '\x03';
constexpr char executeCommand = '\x17';

} // namespace

// Matches a text query that is exactly COMMIT in any case; "COMMIT;" or added spaces do not match.
MySqlFaultProxy::Trigger MySqlFaultProxy::commit()
{
    return [](const QByteArray &command) {
        return command.startsWith(queryCommand) &&
               command.mid(1).compare("COMMIT", Qt::CaseInsensitive) == 0;
    };
}

// Matches an execute command that carries value anywhere in its bytes, such as in a bound
// parameter.
MySqlFaultProxy::Trigger MySqlFaultProxy::executeWith(const QByteArray &value)
{
    return [value](const QByteArray &command) {
        return command.startsWith(executeCommand) && command.contains(value);
    };
}

// m_settings is a copy of server that gets the proxy's port below, so a client given settings()
// connects through the proxy.
MySqlFaultProxy::MySqlFaultProxy(const MySqlSettings &server, Trigger trigger, Fault fault)
    : m_server(server), m_settings(server), m_trigger(std::move(trigger)), m_fault(fault)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at zero so the kernel picks a free one, which getsockname reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::pipe(m_stop) != 0 || ::bind(m_listener, (sockaddr *)&address, size) != 0 ||
        ::listen(m_listener, 4) != 0 || ::getsockname(m_listener, (sockaddr *)&address, &size)) {
        qWarning() << "the proxy cannot listen";
        return;
    }
    m_settings.port = QString::number(ntohs(address.sin_port));
    // The thread starts only after the port is known and only if listening succeeded.
    m_thread = std::thread([this] { serve(); });
}

MySqlFaultProxy::~MySqlFaultProxy()
{
    if (m_thread.joinable()) {
        // The byte is never read, so the pipe stays readable and ends the polls in both serve and
        // pass; the thread is joined before the descriptors close.
        [[maybe_unused]] const ssize_t written = ::write(m_stop[1], "x", 1);
        m_thread.join();
    }
    for (int fd : {m_listener, m_stop[0], m_stop[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

// Handles one client at a time: another client waits in the listen backlog until pass returns.
void MySqlFaultProxy::serve()
{
    for (;;) {
        pollfd fds[] = {{m_listener, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        // Waits with no timeout and returns on a poll error or when the stop pipe is readable.
        if (::poll(fds, 2, -1) < 0 || fds[1].revents)
            return;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client >= 0) {
            pass(client);
            ::close(client);
        }
    }
}

void MySqlFaultProxy::pass(int client)
{
    // Each client gets a fresh server connection. m_server.server must be a numeric IPv4 address,
    // because inet_pton does no name lookup.
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(m_server.portNumber()));
    ::inet_pton(AF_INET, qPrintable(m_server.server), &address.sin_addr);
    if (::connect(server, (sockaddr *)&address, sizeof address) != 0) {
        ::close(server);
        return;
    }
    QByteArray fromClient;
    // m_struck lets the fault strike once in the proxy's life, while struckHere limits the fault
    // to the connection that saw the trigger.
    bool struckHere = false;
    const auto stalling = [&] {
        return struckHere && m_fault == Fault::Stall;
    };
    char buffer[65536];
    for (;;) {
        pollfd fds[] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        // While stalling, poll waits at most 60 seconds, so a stalled connection ends after a
        // minute with no traffic either way.
        if (::poll(fds, 3, stalling() ? 60000 : -1) <= 0 || fds[2].revents)
            break;
        if (fds[0].revents) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            fromClient.append(buffer, got);
            // Whole packets only, so that a command is seen whole; a command
            // opens a new sequence.
            for (QByteArray packet = takePacket(fromClient); !packet.isEmpty();
                 packet = takePacket(fromClient)) {
                // Sequence number zero marks a command's first packet, so only that is matched;
                // the trigger sees the payload after the 4-byte header.
                if (!m_struck && packet[3] == 0 && m_trigger(packet.mid(4))) {
                    m_struckAt = std::chrono::steady_clock::now();
                    m_struck = true;
                    struckHere = true;
                }
                // Once stalling, client packets, including the triggering one, are held back
                // rather than forwarded.
                if (stalling())
                    continue;
                if (!sendAll(server, packet.constData(), packet.size()))
                    break;
            }
        }
        if (fds[1].revents) {
            const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
            // With DropAnswer, the first server bytes after the trigger end the connection: both
            // sockets close and the client never gets that answer.
            if (got <= 0 || (struckHere && m_fault == Fault::DropAnswer))
                break;
            if (!stalling() && !sendAll(client, buffer, got))
                break;
        }
    }
    ::close(server);
}
