#pragma once

#include <QByteArray>
#include <QString>
#include <sys/stat.h>

// A file opened for reading only when it is a regular file, and without
// blocking: a FIFO or a device put at its path cannot hold the program.
class RegularFile
{
public:
    explicit RegularFile(const QString &path);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    // The status of `path` when it is a regular file; otherwise why not, as
    // the system tells it ("No such file or directory", "Is a directory").
    static QString regularStatus(const QByteArray &nativePath, struct stat &status);

    bool isOpen() const { return m_fd >= 0; }
    // The system's error number and text of what failed; 0 and empty while
    // nothing did.
    int error() const { return m_error; }
    const QString &failure() const { return m_failure; }
    // The status of the file that is open.
    const struct stat &status() const { return m_status; }

    // Reads up to `size` bytes: the count, 0 at the end, -1 on failure or
    // when the file is not open.
    qint64 read(char *data, size_t size);

private:
    void fail(int error);

    int m_fd = -1;
    int m_error = 0;
    QString m_failure;
    struct stat m_status = {};
};
