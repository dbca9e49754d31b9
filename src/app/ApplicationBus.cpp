#include "ApplicationBus.h"

#include "CredentialStore.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace {

const QString interfaceName = QStringLiteral("org.freedesktop.Application");
// A running instance answers at once; a stopped one must not hold up the start.
constexpr int handOverTimeoutMs = 10000;
// A program that quits keeps the name until its settings are saved, which
// waits on the keyring: a later start waits for the name longer than that.
static_assert(handOverTimeoutMs > CredentialStore::TimeoutMs);

// An "aevt"/"odoc" event whose direct object lists `files`; none when there
// are none.
AppleEvent openDocuments(const QStringList &files)
{
    AppleEvent event(QStringLiteral("aevt"), QStringLiteral("odoc"));
    if (!files.isEmpty())
        event.setDescListParam(QStringLiteral("----"), files);
    return event;
}

// The object on the bus; a call that comes once the bus is closed is
// answered with an error from it.
class ServedObject : public QObject, public QDBusContext
{
    Q_OBJECT
};

} // namespace

// Runs in the bus's own thread. Each call is answered as soon as its requests
// have been kept for the main thread, which runs them from its event loop
// afterwards.
class ApplicationAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    ApplicationAdaptor(ServedObject *served, ApplicationBus *bus)
        : QDBusAbstractAdaptor(served), m_served(served), m_bus(bus)
    {}

public Q_SLOTS:
    void Activate(const QVariantMap &platform_data)
    {
        Q_UNUSED(platform_data);
        pass({activation()});
    }

    void Open(const QStringList &uris, const QVariantMap &platform_data)
    {
        Q_UNUSED(platform_data);
        ApplicationBus *bus = m_bus;
        // Each file a request of its own, in the order given, as the files of
        // a first start are.
        std::vector<std::function<void()>> requests{activation()};
        bool fileHere = false;
        for (const QString &uri : uris) {
            const QUrl url(uri);
            if (namesAnotherMachine(url)) {
                requests.push_back([bus, url] { emit bus->fileElsewhereRefused(url); });
            } else if (url.isLocalFile()) {
                fileHere = true;
                requests.push_back([bus, file = localFile(url)] {
                    emit bus->appleEventReceived(openDocuments({file}));
                });
            }
        }
        if (!fileHere)
            requests.push_back([bus] { emit bus->appleEventReceived(openDocuments({})); });
        pass(std::move(requests));
    }

private:
    std::function<void()> activation() const
    {
        return [bus = m_bus] {
            emit bus->activateRequested();
        };
    }

    void pass(std::vector<std::function<void()>> emitRequests)
    {
        // A program that quits has nobody to run the requests: the caller
        // takes it as an owner that has gone.
        if (!m_bus->keep(std::move(emitRequests)))
            m_served->sendErrorReply(QDBusError::UnknownObject,
                                     QStringLiteral("The program is quitting."));
    }

    ServedObject *m_served;
    ApplicationBus *m_bus;
};

ApplicationBus::ApplicationBus(const QDBusConnection &connection, QObject *parent)
    : QObject(parent), m_connection(connection), m_nameWaitMs(handOverTimeoutMs)
{
    auto *served = new ServedObject;
    new ApplicationAdaptor(served, this);
    m_served = served;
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

ApplicationBus::Role ApplicationBus::start(Taking taking)
{
    QDBusConnectionInterface *bus = m_connection.interface();
    if (!m_connection.isConnected() || !bus)
        return Role::Alone;
    if (!m_connection.registerObject(objectPath(), m_served, QDBusConnection::ExportAdaptors))
        return Role::Alone;
    const Role role = taking == Taking::AtOnce ? takeName() : takeNameAfterOwner();
    if (role != Role::Primary)
        m_connection.unregisterObject(objectPath());
    return role;
}

ApplicationBus::Role ApplicationBus::takeName()
{
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        m_connection.interface()->registerService(serviceName(),
                                                  QDBusConnectionInterface::DontQueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        return Role::Alone;
    return reply.value() == QDBusConnectionInterface::ServiceRegistered ? Role::Primary
                                                                        : Role::Secondary;
}

ApplicationBus::Role ApplicationBus::takeNameAfterOwner()
{
    // Watched before the name is asked for, so that no change of its owner
    // goes unseen.
    const QDBusServiceWatcher owner(serviceName(), m_connection,
                                    QDBusServiceWatcher::WatchForOwnerChange);
    QEventLoop changed;
    connect(&owner, &QDBusServiceWatcher::serviceOwnerChanged, &changed,
            [&changed](const QString &, const QString &, const QString &newOwner) {
                if (!newOwner.isEmpty())
                    changed.quit();
            });
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        m_connection.interface()->registerService(serviceName(),
                                                  QDBusConnectionInterface::QueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        return Role::Alone;
    if (reply.value() == QDBusConnectionInterface::ServiceQueued) {
        QTimer::singleShot(m_nameWaitMs, &changed, &QEventLoop::quit);
        changed.exec();
    }
    // Asked for once more without a place in the queue, the bus decides in
    // one step: this start keeps the name if it has come, or else leaves the
    // queue, and the name can no longer come to a start that hands over. So
    // a call reaches it only while the name is its own, for good, and is
    // answered there at once.
    return takeName();
}

ApplicationBus::HandOver ApplicationBus::handOver(const QList<QUrl> &documents)
{
    QDBusConnectionInterface *bus = m_connection.interface();
    QDBusMessage call;
    if (documents.isEmpty()) {
        call = QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName,
                                              QStringLiteral("Activate"));
        call << QVariantMap();
    } else {
        QStringList uris;
        for (const QUrl &document : documents)
            uris.append(document.toString(QUrl::FullyEncoded));
        call = QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName,
                                              QStringLiteral("Open"));
        call << uris << QVariantMap();
    }
    const QString owner = bus->serviceOwner(serviceName()).value();
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, handOverTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return HandOver::Answered;
    switch (QDBusError(reply).type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject: // a program that quits, still holding the name
    case QDBusError::UnknownMethod:
    case QDBusError::Disconnected:
        return HandOver::NoOwner;
    default:
        // No answer, or none in time: only the same owner, still there, is a
        // program that does not answer; one that has gone, whenever it went,
        // is not.
        return !owner.isEmpty() && bus->serviceOwner(serviceName()).value() == owner
                   ? HandOver::NoAnswer
                   : HandOver::NoOwner;
    }
}

bool ApplicationBus::keep(std::vector<std::function<void()>> emitRequests)
{
    const QMutexLocker door(&m_door);
    if (m_closed)
        return false;
    for (std::function<void()> &emitRequest : emitRequests)
        m_kept.push_back(std::move(emitRequest));
    QMetaObject::invokeMethod(this, &ApplicationBus::passKept, Qt::QueuedConnection);
    return true;
}

void ApplicationBus::passRequests()
{
    m_passing = true;
    passKept();
}

void ApplicationBus::passKept()
{
    while (m_passing) {
        std::function<void()> emitRequest;
        {
            const QMutexLocker door(&m_door);
            if (m_kept.empty())
                return;
            emitRequest = std::move(m_kept.front());
            m_kept.erase(m_kept.begin());
        }
        // One at a time: a request that runs an event loop of its own may
        // pass on the next meanwhile, in turn.
        emitRequest();
    }
}

bool ApplicationBus::close()
{
    const QMutexLocker door(&m_door);
    if (!m_kept.empty())
        return false;
    m_closed = true;
    return true;
}

void ApplicationBus::release()
{
    {
        const QMutexLocker door(&m_door);
        m_closed = true;
    }
    if (QDBusConnectionInterface *bus = m_connection.interface())
        bus->unregisterService(serviceName());
}

bool namesAnotherMachine(const QUrl &url)
{
    return url.isLocalFile() && !url.host().isEmpty() &&
           url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0;
}

QString localFile(const QUrl &url)
{
    QUrl local = url;
    if (local.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        local.setHost(QString());
    return local.toLocalFile();
}

QList<QUrl> documentArguments(const QStringList &arguments)
{
    QList<QUrl> documents;
    for (const QString &argument : arguments) {
        // Schemes ignore letter case.
        const bool isUrl = argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive);
        const QUrl url = isUrl ? QUrl(argument) : QUrl();
        if (namesAnotherMachine(url)) {
            documents.append(url);
            continue;
        }
        const QString file = isUrl ? localFile(url) : argument;
        if (!file.isEmpty())
            documents.append(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    }
    return documents;
}

#include "ApplicationBus.moc"
