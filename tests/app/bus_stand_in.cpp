#include "ApplicationBus.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <cstdio>
#include <cstdlib>

// Holds the program's name on the session bus as a program that goes away
// does: asked to open files, it leaves without an answer. Prints "ready" once
// it holds the name.
class LeavingAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit LeavingAdaptor(QObject *served) : QDBusAbstractAdaptor(served) {}

public Q_SLOTS:
    void Open(const QStringList &uris, const QVariantMap &platform_data)
    {
        Q_UNUSED(uris);
        Q_UNUSED(platform_data);
        std::_Exit(0);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QObject served;
    new LeavingAdaptor(&served);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(ApplicationBus::objectPath(), &served,
                            QDBusConnection::ExportAdaptors) ||
        bus.interface()->registerService(ApplicationBus::serviceName()).value() !=
            QDBusConnectionInterface::ServiceRegistered) {
        std::fprintf(stderr, "the program's name on the session bus could not be taken\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}

#include "bus_stand_in.moc"
