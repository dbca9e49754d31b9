#pragma once

// The most memory this process has held at once since it started or since
// the last resetPeakMemory(), in MB (Linux; 0 elsewhere).
double peakMegabytes();
// Starts the next peak measurement at the memory in use now.
void resetPeakMemory();
// The memory that this process holds now, in MB (Linux; 0 elsewhere).
double residentMegabytes();
