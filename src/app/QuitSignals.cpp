#include "QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// Written by the handler, read by the event loop.
int caughtPipe[2] = {-1, -1};

void caught(int, siginfo_t *info, void *)
{
    if (info->si_code <= 0 && info->si_pid == getpid())
        return;
    const int savedErrno = errno;
    const char byte = 0;
    // A full pipe holds a quit already.
    [[maybe_unused]] const ssize_t written = write(caughtPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void QuitSignals::catchSignals()
{
    // Without the pipe the signals keep their default: they end the program.
    if (pipe2(caughtPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_sigaction = caught;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction before = {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
}

void QuitSignals::quitOnSignals(QCoreApplication &application)
{
    static bool taken = false;
    if (caughtPipe[0] < 0 || std::exchange(taken, true))
        return;
    auto *notifier = new QSocketNotifier(caughtPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
        char bytes[64];
        while (read(caughtPipe[0], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });
}
