#pragma once

#include <QString>
#include <QStringList>
#include <array>

// What "Export to MySQL" of the MySQL export window reads of one extra field:
// whether its description label is enabled (the field is in use) and the text
// of its menu's selected row (empty when none is selected).
struct ExtraFieldChoice
{
    bool inUse = false;
    QString selectedText;
};

// Stores the values chosen for extra fields 1 to 3 as part 4 of mapping
// entries 15 to 17, adding empty parts up to it and keeping every other part.
// A field counts when it is in use and its selected text is not empty; it
// then gets the row id of that text, and the others an empty value. Fields 2
// and 3 count only when field 1 does.
void storeChosenValues(QStringList &mapping, const std::array<ExtraFieldChoice, 3> &choices);
