#include "CalendarCache.h"

#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <new>

namespace {

constexpr size_t chunkSize = 1 << 20;

qint64 modifiedNanoseconds(const struct stat &status)
{
    return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

} // namespace

const QString &CalendarCache::notEnoughMemory()
{
    static const QString text = QStringLiteral("not enough memory");
    return text;
}

bool CalendarCache::unreadable(const QString &fullPath, const QString &reason)
{
    if (fullPath == m_filesv)
        return true;
    m_failure = reason;
    return false;
}

bool CalendarCache::load(const QString &path)
{
    m_failure.clear();
    if (path.isEmpty())
        return false;
    const QString fullPath = QFileInfo(path).absoluteFilePath();

    struct stat status;
    if (const QString problem = RegularFile::regularStatus(QFile::encodeName(fullPath), status);
        !problem.isEmpty())
        return unreadable(fullPath, problem);
    if (fullPath == m_filesv && status.st_size == m_size &&
        modifiedNanoseconds(status) == m_modified)
        return true;

    // A FIFO put in the file's place meanwhile cannot hold the open.
    RegularFile file(fullPath);
    if (!file.isOpen())
        return unreadable(fullPath, file.failure());
    // The lines are replaced only after the whole file has been read; a file
    // too large for memory leaves them as they are.
    try {
        KeptLinesReader reader(qsizetype(file.status().st_size));
        const std::unique_ptr<char[]> chunk(new char[chunkSize]);
        for (qint64 count; (count = file.read(chunk.get(), chunkSize)) != 0;) {
            if (count < 0)
                return unreadable(fullPath, file.failure());
            reader.append(QByteArrayView(chunk.get(), count));
        }
        m_lines = reader.finish();
    } catch (const std::bad_alloc &) {
        return unreadable(fullPath, notEnoughMemory());
    }
    m_filesv = fullPath;
    m_size = file.status().st_size;
    m_modified = modifiedNanoseconds(file.status());
    return true;
}

CalendarCache::Earlier::Earlier(const CalendarCache &cache)
    : m_filesv(cache.m_filesv), m_lines(cache.m_lines), m_size(cache.m_size),
      m_modified(cache.m_modified)
{}

void CalendarCache::Earlier::putBack(CalendarCache &cache) const
{
    cache = CalendarCache();
    if (std::optional<KeptLines> lines = m_lines.lines()) {
        cache.m_filesv = m_filesv;
        cache.m_lines = std::move(*lines);
        cache.m_size = m_size;
        cache.m_modified = m_modified;
    }
}
