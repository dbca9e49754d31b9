// Times the MySQL export of 100,000 listed rows with 8 mapped columns into
// the server that ORVANEL_TEST_MYSQL_* name, on loopback:
//   scripts/with-mariadb.sh build/bin/bench_mysql [--rows N]
// It prints the export's time (one transaction) and, for comparison, the
// same inserts with one commit per row.

#include "EventListModel.h"
#include "GeneratedList.h"
#include "MatchEntry.h"
#include "MySqlConnection.h"
#include "MySqlExport.h"
#include "MySqlIdentifier.h"
#include "MySqlStatement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QString table = QStringLiteral("bench_events");

QStringList benchMapping()
{
    QStringList mapping;
    applyMatchStartValues(mapping);
    mapping[LineNo] = QStringLiteral("1:line (varchar(10))");
    mapping[StartAt] = QStringLiteral("2:starts (datetime)");
    mapping[EndAt] = QStringLiteral("3:ends (datetime)");
    mapping[Summary] = QStringLiteral("4:summary (text)");
    mapping[Categories] = QStringLiteral("5:categories (text)");
    mapping[Description] = QStringLiteral("6:description (text)");
    mapping[Location] = QStringLiteral("7:location (text)");
    mapping[Hours] = QStringLiteral("8:hours (decimal(12,2))");
    return mapping;
}

bool run(MySqlConnection &connection, const QString &sql)
{
    if (connection.run(sql))
        return true;
    std::fprintf(stderr, "bench_mysql: %s: %s\n", qPrintable(sql),
                 qPrintable(connection.errorText()));
    return false;
}

bool emptyTable(MySqlConnection &connection)
{
    return run(connection, QStringLiteral("DROP TABLE IF EXISTS ") + quotedIdentifier(table)) &&
           run(connection,
               QStringLiteral("CREATE TABLE %1 (id INT AUTO_INCREMENT PRIMARY KEY, line "
                              "VARCHAR(10), starts DATETIME, ends DATETIME, summary TEXT, "
                              "categories TEXT, description TEXT, location TEXT, hours "
                              "DECIMAL(12,2)) ENGINE=InnoDB")
                   .arg(quotedIdentifier(table)));
}

qint64 rowsIn(MySqlConnection &connection)
{
    MySqlStatement count(connection);
    if (!count.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + quotedIdentifier(table)) ||
        !count.execute() || !count.next())
        return -1;
    return count.text(0).toLongLong();
}

// The same rows without a transaction: the server commits each insert.
QString exportCommittingEachRow(const MySqlSettings &settings, const QStringList &mapping,
                                const QAbstractItemModel &list)
{
    MySqlConnection connection(settings);
    if (!connection.isOpen())
        return connection.errorText();
    const MySqlRows rows(mapping, list);
    MySqlStatement insert(connection);
    if (!insert.prepare(rows.insertStatement(settings.table)))
        return insert.errorText();
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (!insert.execute(rows.values(row)))
            return insert.errorText();
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    int rowCount = 100000;
    const QStringList arguments = application.arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--rows")); at > 0)
        rowCount = arguments.value(at + 1).toInt();

    const MySqlSettings settings{qEnvironmentVariable("ORVANEL_TEST_MYSQL_HOST"),
                                 qEnvironmentVariable("ORVANEL_TEST_MYSQL_PORT"),
                                 qEnvironmentVariable("ORVANEL_TEST_MYSQL_USER"),
                                 qEnvironmentVariable("ORVANEL_TEST_MYSQL_PASSWORD"),
                                 qEnvironmentVariable("ORVANEL_TEST_MYSQL_DATABASE"),
                                 table};
    if (settings.port.isEmpty() || rowCount <= 0) {
        std::fprintf(stderr, "bench_mysql needs a server: scripts/with-mariadb.sh "
                             "build/bin/bench_mysql [--rows N]\n");
        return 1;
    }

    QTemporaryDir folder;
    EventListModel list;
    if (!listGeneratedCalendar(list, folder.path(), rowCount))
        return 1;
    const QStringList mapping = benchMapping();

    MySqlConnection admin(settings);
    if (!admin.isOpen()) {
        std::fprintf(stderr, "bench_mysql: %s\n", qPrintable(admin.errorText()));
        return 1;
    }
    const auto measure = [&](const char *what, auto exportRows) {
        if (!emptyTable(admin))
            return false;
        QElapsedTimer timer;
        timer.start();
        const QString message = exportRows();
        const double seconds = timer.nsecsElapsed() / 1e9;
        const qint64 inserted = rowsIn(admin);
        if (inserted != list.rowCount()) {
            std::fprintf(stderr, "bench_mysql: %s: %lld of %d rows: %s\n", what, inserted,
                         list.rowCount(), qPrintable(message));
            return false;
        }
        std::printf("%s: %d rows x 8 columns in %.2f s (%.0f rows/s)\n", what, list.rowCount(),
                    seconds, list.rowCount() / seconds);
        std::fflush(stdout);
        return true;
    };
    const bool measured = measure("MySQL export, one transaction",
                                  [&] { return exportToMySql(settings, mapping, list); }) &&
                          measure("The same with one commit per row",
                                  [&] { return exportCommittingEachRow(settings, mapping, list); });
    run(admin, QStringLiteral("DROP TABLE IF EXISTS ") + quotedIdentifier(table));
    return measured ? 0 : 1;
}
