/*
 * Opens a path read-only without blocking, then keeps the descriptor only if fstat shows a regular
 * file, recording errno and the system's text for any failure. regularStatus makes the same check
 * by path without opening the file.
 */
#include "RegularFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString notRegular(const struct stat &status)
{
    return S_ISDIR(status.st_mode) ? qt_error_string(EISDIR) : QStringLiteral("Not a regular file");
}

} // namespace

QString RegularFile::regularStatus(const QByteArray &nativePath, struct stat &status)
{
    if (::stat(nativePath.constData(), &status) != 0)
        return qt_error_string(errno);
    return S_ISREG(status.st_mode) ? QString() : notRegular(status);
}

RegularFile::RegularFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(errno);
        return;
    }
    m_fd = fd;
    // The check runs on the open descriptor, not the path, so the file tested is the one that is
    // read.
    if (::fstat(m_fd, &m_status) != 0) {
        fail(errno);
    } else if (!S_ISREG(m_status.st_mode)) {
        m_error = S_ISDIR(m_status.st_mode) ? EISDIR : EINVAL;
        m_failure = notRegular(m_status);
    }
    // Any failure here closes the descriptor, so after construction isOpen() is false exactly when
    // error() is non-zero.
    if (m_error != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void RegularFile::fail(int error)
{
    m_error = error;
    m_failure = qt_error_string(error);
}

qint64 RegularFile::read(char *data, size_t size)
{
    if (!isOpen())
        return -1;
    for (;;) {
        const ssize_t count = ::read(m_fd, data, size);
        if (count >= 0)
            return count;
        // A read interrupted by a signal is retried.
        if (errno != EINTR) {
            fail(errno);
            return -1;
        }
    }
}
