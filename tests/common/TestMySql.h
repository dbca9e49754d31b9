#pragma once

#include "MySqlSettings.h"

#include <QList>
#include <QSqlDatabase>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

// The throwaway MariaDB that scripts/test.sh starts, as its environment
// variables ORVANEL_TEST_MYSQL_HOST, _PORT, _USER, _PASSWORD and _DATABASE
// describe it. The user may create databases whose names begin with the
// test database's name.
namespace TestMySql {

// The server's settings without a table; empty when the variables are not
// set: callers QSKIP then.
std::optional<MySqlSettings> server();

// The database connections still open, apart from TestDatabase's own: empty
// once every step has closed and removed its connection.
QStringList stepConnections();

// A port on loopback where nothing listens.
QString closedPort();

// A list as the main window's model gives it to the export: one "Summary"
// column holding `summaries`, one a row.
std::unique_ptr<QStandardItemModel> summaryList(const QStringList &summaries);

// Mapping entries as a new settings file has them, with the summary mapped
// into table column `column`.
QStringList summaryInto(const QString &column);

} // namespace TestMySql

#define SKIP_WITHOUT_MYSQL()                                                                       \
    if (!TestMySql::server())                                                                      \
        QSKIP("ORVANEL_TEST_MYSQL_PORT and its fellows are not set: run the tests through "        \
              "scripts/test.sh, which starts a throwaway MariaDB");

// A database of its own on the test server, created on construction and
// dropped with everything in it on destruction; with an admin connection for
// setting tables up and reading rows back. Needs the server (SKIP_WITHOUT_MYSQL).
class TestDatabase
{
public:
    // `suffix` is added to the generated name (back-ticks and quotes allowed).
    explicit TestDatabase(const QString &suffix = {});
    // The same on another server (an OwnMySqlServer) with the test user.
    TestDatabase(const MySqlSettings &server, const QString &suffix);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const QString &name() const { return m_name; }
    // The connection settings of the test user for this database and `table`.
    MySqlSettings settings(const QString &table) const;

    // Runs statements; false (with the server's message as a warning) on failure.
    bool exec(const QString &sql);
    // CREATE TABLE `name` (definition), the name quoted.
    bool createTable(const QString &table, const QString &definition);
    // The rows of a select, each value as read (a NULL as a null QVariant).
    QList<QVariantList> rows(const QString &sql);
    // Every row of `table` with its `columns` as the server's text, NULL as \N (as the
    // server's own dumps write it), ordered by `orderBy` (SQL).
    QList<QStringList> texts(const QString &table, const QStringList &columns,
                             const QString &orderBy);
    // What the mariadb client prints for the rows of `sql` with --batch --raw:
    // each value's bytes as the server sent them, NULL as "NULL", a tab
    // between values and a line end between rows; empty when it fails.
    QByteArray clientPrints(const QString &sql) const;

private:
    MySqlSettings m_server;
    QString m_name;
    QString m_connection;
    QSqlDatabase m_admin;
};

// A MariaDB of a test's own, for what the shared one must not undergo:
// options of its own, and a general log of every statement it receives.
// Started through scripts/mariadb.sh with the further mariadbd `options`;
// stopped by its PID on destruction. Needs what the shared server needs
// (SKIP_WITHOUT_MYSQL).
class OwnMySqlServer
{
public:
    explicit OwnMySqlServer(const QStringList &options = {});
    ~OwnMySqlServer();
    OwnMySqlServer(const OwnMySqlServer &) = delete;
    OwnMySqlServer &operator=(const OwnMySqlServer &) = delete;

    // Empty when it runs, else why it did not start.
    const QString &startError() const { return m_error; }
    // As TestMySql::server() gives the shared one's.
    const MySqlSettings &settings() const { return m_settings; }
    // Every statement the server has received so far, as it received it.
    QByteArray generalLog() const;

private:
    QTemporaryDir m_dir;
    MySqlSettings m_settings;
    qint64 m_pid = 0;
    QString m_error;
};

// A proxy on loopback between a client and a MySQL server that passes
// everything on both ways until the client sends the command that its
// trigger matches, once; then the fault strikes at that known step. It
// serves one connection after the other, in a thread of its own.
//
//     MySqlFaultProxy proxy(server, MySqlFaultProxy::commit(),
//                           MySqlFaultProxy::Fault::DropAnswer);
//     exportToMySql(proxy.settings(), ...); // the export's COMMIT gets no answer
class MySqlFaultProxy
{
public:
    // Whether a command of the client, as its packet's payload (the command's
    // byte first), is the one at which the fault strikes.
    using Trigger = std::function<bool(const QByteArray &command)>;
    // COMMIT, as the client library sends it.
    static Trigger commit();
    // An execution of a prepared statement that carries `value` among its
    // bound values.
    static Trigger executeWith(const QByteArray &value);

    enum class Fault
    {
        // The command reaches the server; when its answer comes, the proxy
        // closes the client's connection without passing the answer on.
        DropAnswer,
        // Neither the command nor anything after it reaches the server, and
        // the client waits for an answer that never comes, as from a frozen
        // server (for a minute at most; then its connection is closed).
        Stall,
    };

    MySqlFaultProxy(const MySqlSettings &server, Trigger trigger, Fault fault);
    ~MySqlFaultProxy();
    MySqlFaultProxy(const MySqlFaultProxy &) = delete;
    MySqlFaultProxy &operator=(const MySqlFaultProxy &) = delete;

    // The server's settings with the proxy's port.
    const MySqlSettings &settings() const { return m_settings; }
    // Whether the fault has struck.
    bool struck() const { return m_struck; }
    // When it struck, on the steady clock.
    std::chrono::steady_clock::time_point struckAt() const { return m_struckAt; }

private:
    void serve();
    void pass(int client);

    MySqlSettings m_server;
    MySqlSettings m_settings;
    Trigger m_trigger;
    Fault m_fault;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    std::atomic<bool> m_struck{false};
    std::atomic<std::chrono::steady_clock::time_point> m_struckAt{};
    std::thread m_thread;
};
