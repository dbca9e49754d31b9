#include "ApplicationBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

// Holds the program's name on the session bus as a program that goes away
// does. Asked to open files, it leaves without an answer at once ("leave")
// or after more than half the hand-over's 10-s bound, as a stopped program
// that is killed then ("late"), or answers as a program that quits and
// takes no call any more ("quit"), and lets go of the name once another
// start waits for it; so too ("hand"), but it prints "waiting" then and
// lets go of the name only once a line comes on its standard input. Prints
// "ready" once it holds the name.
void say(const char *what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

class StandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit StandIn(QByteArray mode) : m_mode(std::move(mode)) {}

public Q_SLOTS:
    void Open(const QStringList &uris, const QVariantMap &platform_data)
    {
        Q_UNUSED(uris);
        Q_UNUSED(platform_data);
        if (m_mode == "leave")
            std::_Exit(0);
        if (m_mode == "late") {
            setDelayedReply(true);
            QTimer::singleShot(5500, [] { std::_Exit(0); });
            return;
        }
        sendErrorReply(QDBusError::UnknownObject, QStringLiteral("The program is quitting."));
        auto *look = new QTimer(this);
        connect(look, &QTimer::timeout, this, [this] {
            if (waiting() > 0) {
                if (m_mode == "hand") {
                    say("waiting");
                    std::string line;
                    std::getline(std::cin, line);
                }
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

    QByteArray m_mode;
};

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    StandIn served(argc == 2 ? QByteArray(argv[1]) : QByteArray("leave"));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(ApplicationBus::objectPath(), &served,
                            QDBusConnection::ExportAllSlots) ||
        bus.interface()->registerService(ApplicationBus::serviceName()).value() !=
            QDBusConnectionInterface::ServiceRegistered) {
        std::fprintf(stderr, "the program's name on the session bus could not be taken\n");
        return 1;
    }
    say("ready");
    return application.exec();
}

#include "bus_stand_in.moc"
