#include "App.h"
#include "ApplicationBus.h"
#include "FileTypes.h"
#include "Window1.h"

#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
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
    const QStringList documents = documentArguments(application.arguments().mid(1));
    ApplicationBus bus(QDBusConnection::sessionBus());
    if (bus.start() == ApplicationBus::Role::Secondary && bus.handOver(documents))
        return 0;
    application.takeRequestsFrom(bus);
    for (const QString &document : documents)
        application.requestOpenDocument(document);

    // Start-up runs inside the event loop, so that quitting while the update
    // check waits ends the program.
    QTimer::singleShot(0, &application, [&application] {
        application.Event_Open();
        // The default window: it exists already unless it was closed meanwhile.
        Window1::instance();
    });
    return application.exec();
}
