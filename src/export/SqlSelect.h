#pragma once

#include <QStringView>

// Whether an extra field's data is an SQL select rather than a static value:
// its first seven characters in lower case are "select ", it contains
// " from " in any letter case and it is at least 15 characters long. The data
// is taken as stored, without trimming.
bool isSqlSelect(QStringView data);

// Only the first of those conditions, by which the preferences window shows
// a field's "Test" button when it fills the window.
bool hasSelectPrefix(QStringView data);
