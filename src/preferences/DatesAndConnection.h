#pragma once

#include "MySqlSettings.h"

// How "OK" takes over the "Dates" and "MySQL Connection" tabs.

// The default period for the selected row of the period menu: that row, or 0
// when none is selected (a stored period outside 0-4 selects none).
qint64 periodOfRow(int selectedRow);

// The connection settings as typed into the six fields, trimmed, except the
// password: blanks at its ends belong to it.
MySqlSettings typedConnection(const MySqlSettings &fields);
