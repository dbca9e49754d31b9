#include "ShowURL.h"

#include <QDesktopServices>

std::function<void(const QUrl &)> ShowURL = [](const QUrl &url) {
    QDesktopServices::openUrl(url);
};
