#pragma once

#include "MySqlSettings.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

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

private:
    QString m_name;
    QString m_connection;
    QSqlDatabase m_admin;
};
