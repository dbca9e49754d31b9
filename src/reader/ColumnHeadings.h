#pragma once

#include <QString>

// Heading and default width (points) of each EventColumn; empty and 0 for
// an index that is no column.
QString columnHeading(int column);
int defaultColumnWidth(int column);
