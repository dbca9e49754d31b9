#pragma once

// The main window's width after a rebuild. Once the shown columns need more
// than 711 points (`totalWidth`), the window is made 70 points wider than
// they need, but never narrower than its design nor wider than the screen
// leaves room for (`availableWidth`, the frame already taken off). Narrower
// columns, and a maximised or full-screen window, keep `currentWidth`.
struct WindowWidth
{
    int currentWidth = 0;
    int designWidth = 0;
    int availableWidth = 0;
    bool sizedByDesktop = false; // maximised or full screen

    int afterRebuild(int totalWidth) const;
};
