#pragma once

#include <QString>
#include <QStringView>

// The three value lists of the MySQL export window, numbered 1 to 3, offer
// the values of extra fields 1 to 3 (mapping entries 15 to 17).

// The text of one result row of list `list`: in list 1 always the id, " - "
// and the text; in lists 2 and 3 the id alone when the text is empty.
QString valueRowText(int list, const QString &id, const QString &text);

// The row id of a row's text: the text up to its first " - ", trimmed. It is
// what the placeholders stand for and what an export stores.
QString rowId(QStringView rowText);
