#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TestSupport {

QString sharedDir()
{
    const QString dir = QStringLiteral(ORVANEL_SHARED_DIR);
    return QFileInfo(dir).isDir() ? QDir(dir).canonicalPath() : QString();
}

QByteArray numberedEvents(int count, const QByteArray &summary)
{
    QByteArray text = "BEGIN:VCALENDAR\n";
    for (int i = 1; i <= count; ++i)
        text += "BEGIN:VEVENT\nDTSTART:202401" + QByteArray::number(10 + i) +
                "T090000\nSUMMARY:" + summary + ' ' + QByteArray::number(i) + "\nEND:VEVENT\n";
    return text + "END:VCALENDAR\n";
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(content), content.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeSparseFile(const QString &path, qint64 size)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QVERIFY2(file.resize(size), qPrintable(file.errorString()));
}

QString runChild(const QStringList &arguments, const QProcessEnvironment &environment,
                 const std::function<void()> &atPause)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QByteArray output;
    while (child.waitForReadyRead(60000)) {
        output += child.readAllStandardOutput();
        while (output.contains("paused\n")) {
            output.replace("paused\n", "paused ");
            if (atPause)
                atPause();
            child.write("\n");
        }
    }
    if (child.state() != QProcess::NotRunning && !child.waitForFinished(60000))
        return QStringLiteral("the child did not end: ") + QString::fromUtf8(output);
    output += child.readAllStandardOutput();
    if (child.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("the child crashed: ") + QString::fromUtf8(output);
    return QString::fromUtf8(output);
}

void pauseChild()
{
    std::fputs("paused\n", stdout);
    std::fflush(stdout);
    QTextStream(stdin).readLine();
}

bool refuseNewThreads()
{
    // A thread is a clone that shares the thread group. clone3 hides its
    // flags from the filter: refused as unknown, it makes the C library
    // fall back to clone.
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const struct sock_fprog program = {sizeof filter / sizeof *filter, filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool dropFileAccessOverride()
{
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        const quint32 bit = quint32(1) << (capability % 32);
        data[capability / 32].effective &= ~bit;
        data[capability / 32].permitted &= ~bit;
        data[capability / 32].inheritable &= ~bit;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

namespace {

// The bytes of address space that this process takes now; 0 when unknown.
quint64 addressSpaceInUse()
{
    quint64 inUse = 0;
    for (const QByteArray &line : readFile(QStringLiteral("/proc/self/status")).split('\n')) {
        if (line.startsWith("VmSize:"))
            inUse = line.mid(7).trimmed().split(' ').value(0).toULongLong() << 10;
    }
    return inUse;
}

} // namespace

bool limitAddressSpace(quint64 headroom)
{
    const quint64 inUse = addressSpaceInUse();
    const struct rlimit limit = {rlim_t(inUse + headroom), rlim_t(inUse + headroom)};
    return inUse > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
}

AddressSpaceCap::AddressSpaceCap(quint64 headroom)
{
    const quint64 inUse = addressSpaceInUse();
    struct rlimit limit = {};
    if (inUse == 0 || getrlimit(RLIMIT_AS, &limit) != 0)
        return;
    m_before = limit.rlim_cur;
    limit.rlim_cur = std::min<rlim_t>(inUse + headroom, limit.rlim_max);
    m_set = setrlimit(RLIMIT_AS, &limit) == 0;
}

AddressSpaceCap::~AddressSpaceCap()
{
    struct rlimit limit = {};
    if (!m_set || getrlimit(RLIMIT_AS, &limit) != 0)
        return;
    limit.rlim_cur = rlim_t(m_before);
    setrlimit(RLIMIT_AS, &limit);
}

} // namespace TestSupport
