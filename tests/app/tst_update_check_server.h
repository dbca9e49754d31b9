#pragma once

#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTest>

// A real HTTP server on 127.0.0.1 (update_server.py beside this file) in a
// process of its own, stopped by its PID when the object goes.
class LocalUpdateServer
{
public:
    // `arguments` choose its behaviour, such as {"--mode", "drip", "--body", "..."}.
    explicit LocalUpdateServer(const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(PYTHON),
                        QStringList{QStringLiteral(UPDATE_SERVER_SCRIPT)} + arguments);
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        m_port = m_process.readLine().trimmed().toInt();
    }

    ~LocalUpdateServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool isRunning() const { return m_port > 0; }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // The request lines received so far.
    QStringList requests()
    {
        while (m_process.waitForReadyRead(100)) {
        }
        QStringList lines;
        while (m_process.canReadLine())
            lines << QString::fromLatin1(m_process.readLine().trimmed());
        return lines;
    }

private:
    QProcess m_process;
    int m_port = 0;
};

// An address on 127.0.0.1 where nothing listens.
inline QString refusingAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

#define START_SERVER(name, ...)                                                                    \
    LocalUpdateServer name(QStringList{__VA_ARGS__});                                              \
    QVERIFY2(name.isRunning(), "the local test server did not start")
