#pragma once

#include "MatchEntry.h"

#include <QString>
#include <QStringList>
#include <array>

// What a column chooser shows: the chosen row (-1 for a typed text or none)
// and the text.
struct ChooserView
{
    qint64 row = -1;
    QString text;

    friend bool operator==(const ChooserView &, const ChooserView &) = default;
};

// One column chooser of the preferences window as filled from its stored entry.
struct ColumnChooser
{
    // The empty row (no table column), then the table's columns.
    QStringList rows;
    // The stored row, cut toward zero: -1 a typed name; it may lie outside `rows`
    // when the columns were not read or the table has fewer now.
    qint64 row = 0;
    // The stored column text, a typed name too.
    QString text;

    static ColumnChooser fromEntry(const MatchEntry &entry, const QStringList &columns);

    // The row the chooser selects: -1 for a typed name and for a row it does not have.
    int shownRow() const;

    // Takes what the chooser shows now, unless it still shows what the fill
    // left in it: an untouched chooser keeps its stored row even where it
    // could not show it.
    void take(const ChooserView &afterFill, const ChooserView &now);

    // The entry's first two parts, "row:text".
    MatchEntry entry() const { return MatchEntry::chooser(row, text); }
};

// One extra database field as its group shows it.
struct ExtraFieldForm
{
    ColumnChooser column;
    QString description;
    QString data; // a static value or an SQL select
};

// The stored mapping entries (AppState::MySQLmatch) as the two mapping tabs
// edit them: a chooser per mapped column and per extra field, read from the
// entries when the window opens and written back into them on "OK".
struct MappingForm
{
    // Entries 0, 2 and 4 to 10 in this order; "From date" and "To date" have none.
    static constexpr std::array<int, 9> columnEntries = {0, 2, 4, 5, 6, 7, 8, 9, 10};
    // The extra fields, entries 15 to 17.
    static constexpr int extraFieldCount = MatchExtraField3 - MatchExtraField1 + 1;

    std::array<ColumnChooser, columnEntries.size()> columns;
    ColumnChooser unitColumn;
    QString unit;
    bool implicitDecimals = false;
    std::array<ExtraFieldForm, extraFieldCount> extraFields;

    // From the stored entries, the choosers listing `tableColumns`.
    static MappingForm fromEntries(const QStringList &mapping, const QStringList &tableColumns);
    // Rewrites the entries that the window edits; descriptions and data trimmed,
    // an extra field's chosen value dropped. The other entries stay.
    void writeTo(QStringList &mapping) const;
};
