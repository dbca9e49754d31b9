#pragma once

#include <QByteArrayList>
#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// The real program (ORVANEL_PROGRAM) started with `arguments` in `environment`,
// what it writes kept. A thread of its own waits for its end, so that the
// moment it ended is known even while this process is busy or frozen.
class SecondStart
{
public:
    using Clock = std::chrono::steady_clock;

    SecondStart(const QStringList &arguments, const QProcessEnvironment &environment)
    {
        QByteArrayList strings{ORVANEL_PROGRAM};
        for (const QString &argument : arguments)
            strings.append(QFile::encodeName(argument));
        QByteArrayList variables;
        for (const QString &variable : environment.toStringList())
            variables.append(variable.toLocal8Bit());
        std::vector<char *> argv, envp;
        for (QByteArray &string : strings)
            argv.push_back(string.data());
        argv.push_back(nullptr);
        for (QByteArray &variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        const QByteArray output = QFile::encodeName(m_dir.filePath(QStringLiteral("output")));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int spawned =
            posix_spawn(&m_pid, ORVANEL_PROGRAM, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return;
        m_waiter = std::thread([this] {
            int status = 0;
            waitpid(m_pid, &status, 0);
            const std::lock_guard lock(m_mutex);
            m_endedAt = Clock::now();
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_ended = true;
            m_end.notify_all();
        });
    }
    ~SecondStart()
    {
        if (m_waiter.joinable()) {
            if (!m_ended)
                kill(m_pid, SIGKILL);
            m_waiter.join();
        }
    }
    SecondStart(const SecondStart &) = delete;
    SecondStart &operator=(const SecondStart &) = delete;

    bool ended() const { return m_ended; }
    // Waits without processing this process's events; true once it has ended.
    bool waitForEnd(std::chrono::milliseconds bound)
    {
        std::unique_lock lock(m_mutex);
        return m_end.wait_for(lock, bound, [this] { return bool(m_ended); });
    }
    // Each valid once it has ended.
    Clock::time_point endedAt() const { return m_endedAt; }
    int exitCode() const { return m_exitCode; }
    // What it wrote on its standard output and error.
    QString output() const
    {
        QFile file(m_dir.filePath(QStringLiteral("output")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
    pid_t m_pid = 0;
    std::thread m_waiter;
    std::mutex m_mutex;
    std::condition_variable m_end;
    std::atomic<bool> m_ended = false;
    Clock::time_point m_endedAt;
    int m_exitCode = -1;
};
