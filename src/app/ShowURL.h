#pragma once

#include <QUrl>
#include <functional>

// Opens an address in the user's default web browser. Tests replace it to
// record the address instead of starting a browser.
extern std::function<void(const QUrl &)> ShowURL;
