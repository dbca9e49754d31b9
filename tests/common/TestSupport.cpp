#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <sys/resource.h>

namespace TestSupport {

QString sharedDir()
{
    const QString dir = QStringLiteral(ORVANEL_SHARED_DIR);
    return QFileInfo(dir).isDir() ? QDir(dir).canonicalPath() : QString();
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

bool limitAddressSpace(quint64 headroom)
{
    quint64 inUse = 0;
    for (const QByteArray &line : readFile(QStringLiteral("/proc/self/status")).split('\n')) {
        if (line.startsWith("VmSize:"))
            inUse = line.mid(7).trimmed().split(' ').value(0).toULongLong() << 10;
    }
    const struct rlimit limit = {rlim_t(inUse + headroom), rlim_t(inUse + headroom)};
    return inUse > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
}

} // namespace TestSupport
