#include "ApplicationBus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString interfaceName = QStringLiteral("org.freedesktop.Application");
// A running instance answers at once; a hung one must not hold up the start.
constexpr int handOverTimeoutMs = 10000;

// Runs in the bus's own thread. Each call is answered as soon as its request
// has been queued for the main thread, which runs it from its event loop
// afterwards.
class ApplicationAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    ApplicationAdaptor(QObject *served, ApplicationBus *bus)
        : QDBusAbstractAdaptor(served), m_bus(bus)
    {}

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
    : QObject(parent), m_connection(connection), m_served(new QObject)
{
    new ApplicationAdaptor(m_served, this);
    m_served->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_served, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("session bus"));
    m_thread.start();
}

ApplicationBus::~ApplicationBus()
{
    // No call reaches the object once it is off the bus; one that runs now
    // ends before the thread does.
    m_connection.unregisterObject(objectPath());
    m_thread.quit();
    m_thread.wait();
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
    if (!m_connection.registerObject(objectPath(), m_served, QDBusConnection::ExportAdaptors))
        return Role::Alone;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus->registerService(serviceName(), QDBusConnectionInterface::DontQueueService,
                             QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Role::Primary;
    m_connection.unregisterObject(objectPath());
    return reply.isValid() ? Role::Secondary : Role::Alone;
}

ApplicationBus::HandOver ApplicationBus::handOver(const QStringList &files)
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
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, handOverTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return HandOver::Answered;
    return QDBusError(reply).type() == QDBusError::ServiceUnknown ? HandOver::NoOwner
                                                                  : HandOver::NoAnswer;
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
