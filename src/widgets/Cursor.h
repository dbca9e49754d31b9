#pragma once

// The application-wide mouse cursor.
namespace Cursor {

// The wait cursor, for work that may take a while.
void showWait();
// The standard arrow: removes every override cursor, so that no wait cursor
// can be left behind.
void showArrow();

} // namespace Cursor
