#pragma once

#include <QByteArray>
#include <optional>

// A FLOAT or DOUBLE value as the MySQL server writes it into a result. With
// the column's fixed `decimals`: that many ("12.50"). Without: in the fewest
// digits that read back as the value (a FLOAT's at most six), plainly when the
// first digit stands at most 15 places after the point and the whole part has
// at most 15 digits or a fraction follows ("0.000000000000001",
// "123456789012345", "1234567890123456.8"), else with an exponent ("1e-16",
// "1e15"). Never padded: a ZEROFILL column pads only a text narrower than its
// display width.
QByteArray mySqlFloatText(double value, bool isFloat, std::optional<int> decimals);
