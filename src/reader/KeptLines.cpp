#include "KeptLines.h"

#include <QtAlgorithms>
#include <QtEndian>
#include <cstring>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The length of the UTF-8 sequence at `p` (not ASCII) when it is valid;
// otherwise minus the length of its ill-formed start, or 0 for a byte that
// starts no sequence.
int sequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char lead = *p;
    int trailing = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (int i = 1; i <= trailing; ++i) {
        if (p + i >= end || p[i] < low || p[i] > high)
            return -i;
        low = 0x80;
        high = 0xBF;
    }
    return trailing + 1;
}

// Appends `begin`..`end` with every ill-formed sequence replaced by U+FFFD,
// one replacement per maximal ill-formed subpart. Valid runs are copied whole.
void appendUtf8(QByteArray &out, const char *begin, const char *end)
{
    const auto *p = reinterpret_cast<const unsigned char *>(begin);
    const auto *const stop = reinterpret_cast<const unsigned char *>(end);
    const unsigned char *run = p;
    while (p < stop) {
        // Eight ASCII bytes at a time: most calendars are plain ASCII.
        if (stop - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (!(word & 0x8080808080808080ULL)) {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int length = sequenceLength(p, stop);
        if (length > 0) {
            p += length;
            continue;
        }
        out.append(reinterpret_cast<const char *>(run), p - run);
        out.append("\xEF\xBF\xBD", 3);
        p += length == 0 ? 1 : -length;
        run = p;
    }
    out.append(reinterpret_cast<const char *>(run), stop - run);
}

// The next CR or LF from `p`, or `end`; `ascii` becomes false when a byte
// before it is not plain ASCII. Eight bytes at a time.
const char *findLineEnd(const char *p, const char *end, bool &ascii)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    quint64 high = 0;
    while (end - p >= 8) {
        const quint64 word = qFromLittleEndian<quint64>(p);
        const quint64 lf = word ^ (ones * '\n');
        const quint64 cr = word ^ (ones * '\r');
        // The lowest flagged byte is the first zero byte of lf or cr.
        const quint64 found = (((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & highs;
        if (found) {
            const int bits = qCountTrailingZeroBits(found) & ~7;
            if (bits > 0)
                high |= word & highs & (~0ULL >> (64 - bits));
            ascii = ascii && !high;
            return p + bits / 8;
        }
        high |= word & highs;
        p += 8;
    }
    ascii = ascii && !high;
    for (; p != end; ++p) {
        if (*p == '\n' || *p == '\r')
            return p;
        if (uchar(*p) & 0x80)
            ascii = false;
    }
    return end;
}

} // namespace

KeptLinesReader::KeptLinesReader(qsizetype expectedSize)
{
    m_lines.bytes.reserve(expectedSize);
    // Folded calendars have a line about every 50 bytes.
    m_lines.starts.reserve(size_t(expectedSize / 50));
}

void KeptLinesReader::append(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (p != end) {
        bool ascii = true;
        const char *stop = findLineEnd(p, end, ascii);
        if (stop == end) {
            m_partial.append(p, end - p);
            return;
        }
        if (m_partial.isEmpty()) {
            takeLine(p, stop, ascii);
        } else {
            m_partial.append(p, stop - p);
            takeLine(m_partial.constData(), m_partial.constData() + m_partial.size(), false);
            m_partial.clear();
        }
        // CR LF is one line end. Taken as two, split between two pieces, it
        // would only add an empty line, which is dropped all the same.
        p = stop + 1;
        if (*stop == '\r' && p != end && *p == '\n')
            ++p;
    }
}

KeptLines KeptLinesReader::finish()
{
    if (!m_partial.isEmpty()) {
        takeLine(m_partial.constData(), m_partial.constData() + m_partial.size(), false);
        m_partial.clear();
    }
    return std::move(m_lines);
}

void KeptLinesReader::takeLine(const char *begin, const char *end, bool ascii)
{
    if (m_firstLine) {
        m_firstLine = false;
        if (end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0)
            begin += 3;
    }
    const bool continuation = begin != end && *begin == ' ';
    while (begin != end && isBlank(*begin))
        ++begin;
    while (end != begin && isBlank(end[-1]))
        --end;
    if (continuation ? m_lines.starts.empty() : begin == end)
        return;
    // A continuation goes to the last kept line, always the end of the buffer.
    if (!continuation)
        m_lines.starts.push_back(m_lines.bytes.size());
    if (ascii)
        m_lines.bytes.append(begin, end - begin);
    else
        appendUtf8(m_lines.bytes, begin, end);
}
