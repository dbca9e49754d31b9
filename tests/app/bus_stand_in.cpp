#include "ApplicationBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

// Holds the program's name on the session bus as a program that goes away
// does. Asked to open files, it leaves without an answer ("leave"), or
// answers as a program that quits and has taken its object off the bus
// ("quit"), and lets go of the name once another start waits for it.
// Prints "ready" once it holds the name.
class StandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit StandIn(bool quits) : m_quits(quits) {}

public Q_SLOTS:
    void Open(const QStringList &uris, const QVariantMap &platform_data)
    {
        Q_UNUSED(uris);
        Q_UNUSED(platform_data);
        if (!m_quits)
            std::_Exit(0);
        sendErrorReply(QDBusError::UnknownObject, QStringLiteral("The program is quitting."));
        auto *look = new QTimer(this);
        connect(look, &QTimer::timeout, this, [this] {
            if (waiting() > 0) {
                // Outside the call: its context (connection()) is gone.
                QDBusConnection::sessionBus().interface()->unregisterService(
                    ApplicationBus::serviceName());
                QCoreApplication::exit(0);
            }
        });
        look->start(20);
    }

private:
    // How many connections wait in the queue for the name.
    int waiting() const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListQueuedOwners"));
        call << ApplicationBus::serviceName();
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        return reply.type() == QDBusMessage::ReplyMessage
                   ? int(reply.arguments().value(0).toStringList().size()) - 1
                   : 0;
    }

    bool m_quits;
};

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    StandIn served(argc == 2 && qstrcmp(argv[1], "quit") == 0);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(ApplicationBus::objectPath(), &served,
                            QDBusConnection::ExportAllSlots) ||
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
