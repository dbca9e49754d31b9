#include "CalendarCache.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t chunkSize = 1 << 20;

qint64 modifiedNanoseconds(const struct stat &status)
{
    return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

QString notRegular(const struct stat &status)
{
    return S_ISDIR(status.st_mode) ? qt_error_string(EISDIR) : QStringLiteral("Not a regular file");
}

} // namespace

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
    const QByteArray nativePath = QFile::encodeName(fullPath);

    struct stat status;
    if (::stat(nativePath.constData(), &status) != 0)
        return unreadable(fullPath, qt_error_string(errno));
    if (!S_ISREG(status.st_mode))
        return unreadable(fullPath, notRegular(status));
    if (fullPath == m_filesv && status.st_size == m_size &&
        modifiedNanoseconds(status) == m_modified)
        return true;

    // Non-blocking, so that a FIFO put in the file's place meanwhile cannot
    // hold the open; only a regular file is read.
    const FileDescriptor file(::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0)
        return unreadable(fullPath, qt_error_string(errno));
    if (!S_ISREG(status.st_mode))
        return unreadable(fullPath, notRegular(status));

    KeptLinesReader reader(qsizetype(status.st_size));
    const std::unique_ptr<char[]> chunk(new char[chunkSize]);
    for (;;) {
        const ssize_t count = ::read(file.get(), chunk.get(), chunkSize);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return unreadable(fullPath, qt_error_string(errno));
        }
        reader.append(QByteArrayView(chunk.get(), count));
    }
    m_lines = reader.finish();
    m_filesv = fullPath;
    m_size = status.st_size;
    m_modified = modifiedNanoseconds(status);
    return true;
}
