/*
 * Runs the ics-rows tool as a child process on small fixtures and compares its exit code, standard
 * output and standard error with expected text. icsRows starts the program named by the ICS_ROWS
 * build macro, can cap its address space, and gathers the results into a Run; fixture builds paths
 * under the FIXTURES directory. rows checks successful output against .jsonl fixtures, and
 * badArguments expects exit code 2 with the usage text. unreadable builds a missing path, a
 * directory, a FIFO or an oversized sparse file in a temporary directory and expects exit code 1
 * with a one-line reason.
 */
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>
#include <sys/stat.h>

// The developer tool ics-rows, run as a program on small fixtures.

namespace {

// The result of one run: exitCode stays -1 when the tool timed out or did not exit normally, so
// any comparison with 0, 1 or 2 fails.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool; with `addressSpace` (bytes) it gets no more memory than that.
Run icsRows(const QStringList &arguments, rlim_t addressSpace = RLIM_INFINITY)
{
    QProcess process;
    // The modifier runs in the child between fork and exec, so the limit binds only the tool; soft
    // and hard limits are both set, and RLIM_INFINITY sets none.
    process.setChildProcessModifier([addressSpace] {
        const struct rlimit limit = {addressSpace, addressSpace};
        setrlimit(RLIMIT_AS, &limit);
    });
    process.start(QStringLiteral(ICS_ROWS), arguments);
    Run run;
    // Waits up to 60 seconds; on a timeout the child is killed and reaped, and the Run comes back
    // with exit code -1 and no output.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash gives -1 instead of an exit code that has no meaning.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QString fixture(const char *name)
{
    return QStringLiteral(FIXTURES "/") + QLatin1String(name);
}

} // namespace

class TestIcsRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_data();
    void rows();
    void badArguments_data();
    void badArguments();
    void unreadable_data();
    void unreadable();
};

void TestIcsRows::rows_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");
    const QString meetings = fixture("meetings.ics");
    // The expected output of each run is read from a .jsonl fixture next to the calendar.
    QTest::newRow("defaults") << QStringList{meetings}
                              << TestSupport::readFile(fixture("meetings.jsonl"));
    QTest::newRow("period, columns, separator")
        << QStringList{QStringLiteral("--from"),
                       QStringLiteral("2024-05-01"),
                       QStringLiteral("--to"),
                       QStringLiteral("2024-05-31"),
                       QStringLiteral("--columns"),
                       QStringLiteral("0,2,5,10"),
                       QStringLiteral("--separator"),
                       QStringLiteral("."),
                       meetings}
        << TestSupport::readFile(fixture("meetings-may.jsonl"));
    // --count prints only the number of events: 4 in the file, 1 of them up to 2024-04-30.
    QTest::newRow("count") << QStringList{meetings, QStringLiteral("--count")} << QByteArray("4\n");
    QTest::newRow("count in a period")
        << QStringList{meetings, QStringLiteral("--count"), QStringLiteral("--to"),
                       QStringLiteral("2024-04-30")}
        << QByteArray("1\n");
    // An empty --columns value is accepted and gives an empty JSON array on each output line.
    QTest::newRow("no column") << QStringList{meetings, QStringLiteral("--columns"), QString(),
                                              QStringLiteral("--to"), QStringLiteral("2024-04-30")}
                               << QByteArray("[]\n[]\n");
}

void TestIcsRows::rows()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    // An empty expectation would match the empty output of a failed run, so it is rejected first.
    QVERIFY(!expected.isEmpty());
    const Run run = icsRows(arguments);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, expected);
    QCOMPARE(run.err, QByteArray());
}

void TestIcsRows::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    const QString meetings = fixture("meetings.ics");
    QTest::newRow("no file") << QStringList{QStringLiteral("--count")};
    QTest::newRow("two files") << QStringList{meetings, meetings};
    QTest::newRow("unknown option") << QStringList{meetings, QStringLiteral("--all")};
    QTest::newRow("impossible day")
        << QStringList{meetings, QStringLiteral("--from"), QStringLiteral("2024-02-30")};
    QTest::newRow("day in another form")
        << QStringList{meetings, QStringLiteral("--to"), QStringLiteral("31.12.2024")};
    QTest::newRow("option without value") << QStringList{meetings, QStringLiteral("--from")};
    // Column numbers up to 10 are accepted, as rows shows, while 11 is refused.
    QTest::newRow("column 11") << QStringList{meetings, QStringLiteral("--columns"),
                                              QStringLiteral("0,11")};
    QTest::newRow("column not a number")
        << QStringList{meetings, QStringLiteral("--columns"), QStringLiteral("0,,1")};
    // A dot is accepted as the separator while a semicolon is refused.
    QTest::newRow("other separator")
        << QStringList{meetings, QStringLiteral("--separator"), QStringLiteral(";")};
}

void TestIcsRows::badArguments()
{
    QFETCH(QStringList, arguments);
    const Run run = icsRows(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    // QVERIFY2 prints the tool's standard error when the usage text is absent.
    QVERIFY2(run.err.contains("usage: ics-rows FILE"), run.err.constData());
}

void TestIcsRows::unreadable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("missing") << "missing" << QByteArray("No such file or directory");
    QTest::newRow("directory") << "directory" << QByteArray("Is a directory");
    QTest::newRow("FIFO") << "fifo" << QByteArray("Not a regular file");
    QTest::newRow("too large for the memory it may use")
        << "large" << QByteArray("not enough memory");
}

void TestIcsRows::unreadable()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, reason);
    // Each row gets its own temporary directory, and the path inside it is named after the kind.
    QTemporaryDir dir;
    const QString path = dir.filePath(kind);
    rlim_t addressSpace = RLIM_INFINITY;
    if (kind == u"directory") {
        QVERIFY(QDir(dir.path()).mkdir(kind));
    } else if (kind == u"fifo") {
        // The tool must report a FIFO as not a regular file, with exit code 1.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"large") {
        // An address-space limit does not work with the large reservations of the address
        // sanitizer.
        SKIP_UNDER_ADDRESS_SANITIZER();
        // A sparse file of 2 GiB takes almost no disk space, yet it is twice the 1 GiB the tool
        // may map, so reading it must end with not enough memory.
        TestSupport::writeSparseFile(path, qint64(2) << 30);
        addressSpace = rlim_t(1) << 30;
    }
    const Run run = icsRows({path}, addressSpace);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    // The message names the tool, the path in local file-name encoding and the reason, on one
    // line.
    QCOMPARE(run.err, "ics-rows: cannot read " + QFile::encodeName(path) + ": " + reason + '\n');
}

QTEST_GUILESS_MAIN(TestIcsRows)
#include "tst_ics_rows.moc"
