#pragma once

#include "SqlDialect.h"

#include <QString>
#include <QStringList>
#include <optional>

// The row ids that an extra field's select may refer to: "%F1%" stands for
// the one chosen in the first value list, "%F2%" for the one in the second.
// An id is absent while its list has no selected text.
struct PlaceholderIds
{
    std::optional<QString> f1;
    std::optional<QString> f2;
};

// A select as it is prepared: its text with "?" markers and the texts bound
// to them, in the order of the markers.
struct BoundSelect
{
    QString sql;
    QStringList values;

    friend bool operator==(const BoundSelect &, const BoundSelect &) = default;
};

// Turns each "%F1%" and "%F2%" of `select` whose id is present into a "?"
// bound to that id. A placeholder written directly between two single quotes
// takes the quotes with it, and a character set introducer before them
// ("_utf8mb4'%F1%'", "N'%F1%'"); one inside a longer quoted text, an
// identifier or a comment stays as written, as does one whose id is absent.
// Comments and quoted texts are read as the server of `dialect` reads them:
// an executable comment that it runs ("/*! ... */", "/*!50100 ... */",
// "/*M!100100 ... */" on MariaDB 10.1 and later) is code, and a placeholder
// in it is bound as one outside; one that it skips is a comment. No id ever
// becomes part of the SQL text.
BoundSelect bindPlaceholders(const QString &select, const PlaceholderIds &ids,
                             const SqlDialect &dialect);
