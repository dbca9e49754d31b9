#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

// A calendar's lines with continuations joined, trimmed, empty ones dropped:
// valid UTF-8 in one buffer, line i running from starts[i] to the next start.
struct KeptLines
{
    QByteArray bytes;
    std::vector<qsizetype> starts;

    qsizetype count() const { return qsizetype(starts.size()); }
    QByteArrayView line(qsizetype index) const
    {
        const qsizetype end = index + 1 < count() ? starts[index + 1] : bytes.size();
        return QByteArrayView(bytes).sliced(starts[index], end - starts[index]);
    }
};

// Turns a file's bytes, handed over in pieces of any size, into its kept
// lines. CR LF, LF and a lone CR each end a line; a line that begins with a
// blank continues the kept line before it (one before the first kept line is
// dropped); a byte-order mark at the start is dropped; bytes that are not
// valid UTF-8 become U+FFFD.
class KeptLinesReader
{
public:
    explicit KeptLinesReader(qsizetype expectedSize = 0);

    void append(QByteArrayView bytes);
    KeptLines finish();

private:
    void takeLine(const char *begin, const char *end, bool ascii);

    KeptLines m_lines;
    QByteArray m_partial; // a line whose end has not come yet
    bool m_firstLine = true;
};
