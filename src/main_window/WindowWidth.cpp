#include "WindowWidth.h"

#include <algorithm>

int WindowWidth::afterRebuild(int totalWidth) const
{
    if (sizedByDesktop || totalWidth <= 711)
        return currentWidth;
    // On a screen narrower than the design the screen wins: the close box
    // and the scroll bar stay within reach.
    return std::min(std::max(totalWidth + 70, designWidth), availableWidth);
}
