#include "App.h"
#include "ApplicationBus.h"
#include "FileTypes.h"
#include "QuitSignals.h"

#include <QTimer>
#include <cstdio>

namespace {

// How often a start tries again when the instance that it was handing over
// to has gone or quits.
constexpr int startAttempts = 3;

} // namespace

int main(int argc, char **argv)
{
    // Before anything that takes time: no signal may end it without its
    // settings.
    QuitSignals::catchSignals();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "orvanel: no display found (neither DISPLAY nor WAYLAND_DISPLAY is "
                             "set); start it from a desktop session.\n");
        return 1;
    }
    // Qt 6 draws at high resolution by itself.
    FileTypes::_Initialize();
    App application(argc, argv);

    // The documents that the desktop hands over when it starts the program.
    const QList<QUrl> documents = documentArguments(application.arguments().mid(1));
    // A connection of its own, served by the bus's own thread.
    ApplicationBus bus(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("orvanel")));
    // A window of its own only when no instance owns the name: a running one
    // that does not answer must not end up with a second window beside it.
    // One that has gone or quits lets go of the name: it is taken then.
    for (int attempt = 1; bus.start(attempt == 1 ? ApplicationBus::Taking::AtOnce
                                                 : ApplicationBus::Taking::AfterOwner) ==
                          ApplicationBus::Role::Secondary;
         ++attempt) {
        const ApplicationBus::HandOver handOver = bus.handOver(documents);
        if (handOver == ApplicationBus::HandOver::Answered)
            return 0;
        if (handOver == ApplicationBus::HandOver::NoAnswer || attempt == startAttempts) {
            std::fprintf(stderr, "orvanel: The running program does not answer (it may be "
                                 "stopped); no second window is opened.\n");
            return 1;
        }
    }
    // Its own documents first; the requests that later starts handed over
    // meanwhile come after them.
    for (const QUrl &document : documents) {
        if (namesAnotherMachine(document))
            application.requestRefusal(document);
        else
            application.requestOpenDocument(document.toLocalFile());
    }
    application.takeRequestsFrom(bus);

    QTimer::singleShot(0, &application, [&application] { application.startUp(); });
    return application.exec();
}
