#include "ColumnHeadings.h"

#include "EventColumn.h"

namespace {

struct ColumnInfo
{
    const char *heading;
    int width;
};
constexpr ColumnInfo columnInfo[EventColumnCount] = {
    {"Line No", 56},   {"From date", 72},  {"Start at", 64},    {"To date", 56},
    {"End at", 50},    {"Summary", 50},    {"Categories", 100}, {"Description", 100},
    {"Location", 100}, {"Attendees", 100}, {"Hours", 50},
};

bool isColumn(int column)
{
    return column >= 0 && column < EventColumnCount;
}

} // namespace

QString columnHeading(int column)
{
    return isColumn(column) ? QString::fromLatin1(columnInfo[column].heading) : QString();
}

int defaultColumnWidth(int column)
{
    return isColumn(column) ? columnInfo[column].width : 0;
}
