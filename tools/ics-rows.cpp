// Prints the rows the program lists for a calendar file, as JSON Lines: the
// headings first, then one array of cell texts per row, in file order.

#include "CalendarCache.h"
#include "EventList.h"
#include "ListRequest.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

namespace {

// Usage text, printed after every argument error.
const char usage[] =
    "usage: ics-rows FILE [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--columns 0,1,5,...]\n"
    "                [--separator ,|.] [--count]\n";

int badArguments(const QString &problem)
{
    // The problem and usage go to stderr; status 2 marks a bad command line, apart from status 1
    // for a calendar that cannot be read.
    std::fprintf(stderr, "ics-rows: %s\n%s", qPrintable(problem), usage);
    return 2;
}

bool readDay(const QString &text, QDate &day)
{
    // Text that does not match the strict pattern yields an invalid date, so the caller reports
    // the option as wrong.
    day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return day.isValid();
}

bool readColumns(const QString &text, QList<qint64> &colStatus)
{
    // The list restarts at all zeros, so an empty value flags no column and a repeated number is
    // harmless; "0,5" flags slots 0 and 5 only. An empty item, such as in "0,,5", fails toInt and
    // rejects the option.
    colStatus = QList<qint64>(EventColumnCount, 0);
    if (text.isEmpty())
        return true;
    for (const QString &item : text.split(u',')) {
        bool ok = false;
        const int column = item.toInt(&ok);
        if (!ok || column < 0 || column >= EventColumnCount)
            return false;
        colStatus[column] = 1;
    }
    return true;
}

void printLine(const QJsonArray &array)
{
    // Compact output has no line break, so one is added to keep one JSON value per line.
    const QByteArray line = QJsonDocument(array).toJson(QJsonDocument::Compact);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Drops the program name.
    const QStringList arguments = application.arguments().mid(1);

    // From and to start from the full request's range, so an option left out keeps that bound.
    ListRequest request = ListRequest::everything(QString());
    QDate from = request.dateFrom.date();
    QDate to = request.dateTo.date();
    bool countOnly = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Checked before ++i, so an option given last reports an error instead of reading past the
        // list.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == u"--count") {
            countOnly = true;
        } else if (argument == u"--from" || argument == u"--to") {
            QDate &day = argument == u"--from" ? from : to;
            if (!hasValue || !readDay(arguments[++i], day))
                return badArguments(argument + QStringLiteral(" needs a date YYYY-MM-DD"));
        } else if (argument == u"--columns") {
            if (!hasValue || !readColumns(arguments[++i], request.colStatus))
                return badArguments(QStringLiteral("--columns needs column numbers 0-10"));
        } else if (argument == u"--separator") {
            if (!hasValue || (arguments[i + 1] != u"," && arguments[i + 1] != u"."))
                return badArguments(QStringLiteral("--separator needs , or ."));
            request.separator = arguments[++i];
        } else if (argument.startsWith(u"--") || !request.file.isEmpty()) {
            return badArguments(QStringLiteral("unexpected argument ") + argument);
        } else {
            request.file = argument;
        }
    }
    if (request.file.isEmpty())
        return badArguments(QStringLiteral("no calendar file given"));
    // The start day is widened to its first second and the end day to its last, so both days fall
    // inside the range.
    request.dateFrom = Date(from.year(), from.month(), from.day(), 0, 0, 0);
    request.dateTo = Date(to.year(), to.month(), to.day(), 23, 59, 59);

    CalendarCache cache;
    const EventList list = buildEventList(request, cache);
    // Without a readable file the reason is printed and the status is 1.
    if (!list.hasFile) {
        std::fprintf(stderr, "ics-rows: cannot read %s: %s\n", qPrintable(request.file),
                     qPrintable(list.failure));
        return 1;
    }
    if (countOnly) {
        // Every cell made as the window would, so that the count times the whole work.
        for (qsizetype row = 0; row < list.rowCount(); ++row) {
            for (int column = 0; column < list.columns.size(); ++column)
                list.shownCell(row, column);
        }
        std::printf("%lld\n", static_cast<long long>(list.rowCount()));
        return 0;
    }
    // Headings come first, then each row's cells through cell() rather than shownCell().
    printLine(QJsonArray::fromStringList(list.headings));
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        QJsonArray cells;
        for (int column = 0; column < list.columns.size(); ++column)
            cells.append(list.cell(row, column));
        printLine(cells);
    }
    return 0;
}
