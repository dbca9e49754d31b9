#pragma once

#include "App.h"
#include "ApplicationBus.h"
#include "PrivateBus.h"

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <memory>

// The running program's end of the session bus, on a bus of the test's own:
// second starts are pointed at `address()`.
class FirstInstance
{
public:
    explicit FirstInstance(const QString &connectionName) : m_name(connectionName) {}
    ~FirstInstance()
    {
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_name);
    }
    FirstInstance(const FirstInstance &) = delete;
    FirstInstance &operator=(const FirstInstance &) = delete;

    // Starts the bus and takes the program's name on it; the error text, or
    // empty.
    QString start()
    {
        if (const QString problem = m_daemon.start(); !problem.isEmpty())
            return problem;
        const QDBusConnection connection = QDBusConnection::connectToBus(address(), m_name);
        if (!connection.isConnected())
            return QStringLiteral("cannot connect to the private bus");
        m_bus = std::make_unique<ApplicationBus>(connection);
        if (m_bus->start() != ApplicationBus::Role::Primary)
            return QStringLiteral("the program's name on the private bus is taken");
        m_bus->passRequests();
        return {};
    }

    // Starts the bus with the application object as the running program on
    // it, after its start-up, its period taking in every event; the error
    // text, or empty.
    QString startProgram()
    {
        if (const QString problem = start(); !problem.isEmpty())
            return problem;
        App::instance().takeRequestsFrom(*bus());
        App::instance().Event_Open();
        app().dateRange = 4;
        app().setDateRange();
        return {};
    }

    const QString &address() const { return m_daemon.address(); }
    // The environment of a later start of the real program that finds this
    // instance.
    QProcessEnvironment laterStart() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }
    ApplicationBus *bus() const { return m_bus.get(); }

private:
    QString m_name;
    QTemporaryDir m_dir;
    PrivateBus m_daemon{m_dir.path()};
    std::unique_ptr<ApplicationBus> m_bus;
};
