#pragma once

#include "MySqlConnection.h"
#include "SelectPlaceholders.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// The three value lists of the MySQL export window, numbered 1 to 3, offer
// the values of extra fields 1 to 3 (mapping entries 15 to 17).

// What one filling run of a value list leaves for the window.
struct ValueListFill
{
    // False when the connection failed: the list and its label stay as they were.
    bool connected = false;
    // False for a field without a description: its label reads "No data" and
    // both label and menu are disabled.
    bool inUse = true;
    QString description;
    // The menu's rows in the result's order; the first one gets selected.
    QStringList rows;
    // The text to show once the run has ended; empty for none.
    QString message;
};

// One filling run of value list `list` from its mapping entry: opens a
// connection of its own with `settings`, takes the entry's description and
// its static value or the rows of its select (list 1's with " limit 500"
// appended, those of lists 2 and 3 with their placeholders bound to `ids`),
// and closes the connection before it returns.
ValueListFill fillValueList(int list, const QString &entry, const MySqlSettings &settings,
                            const PlaceholderIds &ids, const MySqlTimeouts &timeouts = {});

// The text of one result row of list `list`: in list 1 always the id, " - "
// and the text; in lists 2 and 3 the id alone when the text is empty.
QString valueRowText(int list, const QString &id, const QString &text);

// The row id of a row's text: the text up to its first " - ", trimmed. It is
// what the placeholders stand for and what an export stores.
QString rowId(QStringView rowText);
