#include "ApplicationBus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString interfaceName = QStringLiteral("org.freedesktop.Application");
// A running instance answers at once; a hung one must not hold up the start.
constexpr int handOverTimeoutMs = 10000;

// Each call is answered as soon as it has been taken: the request runs from
// the event loop afterwards, so that a long rebuild or a message it shows
// never holds up the caller.
class ApplicationAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationAdaptor(ApplicationBus *bus) : QDBusAbstractAdaptor(bus), m_bus(bus) {}

public Q_SLOTS:
    void Activate(const QVariantMap &platform_data)
    {
        Q_UNUSED(platform_data);
        QMetaObject::invokeMethod(m_bus, &ApplicationBus::activateRequested, Qt::QueuedConnection);
    }

    void Open(const QStringList &uris, const QVariantMap &platform_data)
    {
        Q_UNUSED(platform_data);
        QStringList files;
        for (const QString &uri : uris) {
            const QUrl url(uri);
            if (url.isLocalFile())
                files.append(url.toLocalFile());
        }
        AppleEvent event(QStringLiteral("aevt"), QStringLiteral("odoc"));
        if (!files.isEmpty())
            event.setDescListParam(QStringLiteral("----"), files);
        QMetaObject::invokeMethod(m_bus, &ApplicationBus::activateRequested, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            m_bus, [bus = m_bus, event] { emit bus->appleEventReceived(event); },
            Qt::QueuedConnection);
    }

private:
    ApplicationBus *m_bus;
};

} // namespace

ApplicationBus::ApplicationBus(const QDBusConnection &connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    new ApplicationAdaptor(this);
}

QString ApplicationBus::serviceName()
{
    return QStringLiteral(ORVANEL_APP_ID);
}

QString ApplicationBus::objectPath()
{
    return u'/' + serviceName().replace(u'.', u'/');
}

ApplicationBus::Role ApplicationBus::start()
{
    QDBusConnectionInterface *bus = m_connection.interface();
    if (!m_connection.isConnected() || !bus)
        return Role::Alone;
    if (!m_connection.registerObject(objectPath(), this, QDBusConnection::ExportAdaptors))
        return Role::Alone;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus->registerService(serviceName(), QDBusConnectionInterface::DontQueueService,
                             QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Role::Primary;
    m_connection.unregisterObject(objectPath());
    return reply.isValid() ? Role::Secondary : Role::Alone;
}

bool ApplicationBus::handOver(const QStringList &files)
{
    QDBusMessage call;
    if (files.isEmpty()) {
        call = QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName,
                                              QStringLiteral("Activate"));
        call << QVariantMap();
    } else {
        QStringList uris;
        for (const QString &file : files)
            uris.append(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded));
        call = QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName,
                                              QStringLiteral("Open"));
        call << uris << QVariantMap();
    }
    return m_connection.call(call, QDBus::Block, handOverTimeoutMs).type() ==
           QDBusMessage::ReplyMessage;
}

QStringList documentArguments(const QStringList &arguments)
{
    QStringList files;
    for (const QString &argument : arguments) {
        if (argument.startsWith(QStringLiteral("file:")))
            files.append(QUrl(argument).toLocalFile());
        else if (!argument.isEmpty())
            files.append(QFileInfo(argument).absoluteFilePath());
    }
    return files;
}

#include "ApplicationBus.moc"
