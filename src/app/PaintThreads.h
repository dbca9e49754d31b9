#pragma once

// Qt's raster engine hands large fills to the global thread pool and waits
// for them; a pool thread that the system refuses to start (no room for its
// stack under a limit on the address space) would be waited for for ever.
// Starts the pool's threads now, as many as there is room for, and keeps
// them for the program's life, so that painting never needs a new thread.
void keepPaintThreads();
