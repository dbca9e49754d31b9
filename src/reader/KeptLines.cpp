#include "KeptLines.h"

#include <cstring>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool isAscii(const char *begin, const char *end)
{
    // Eight bytes at a time: most calendars are plain ASCII.
    while (end - begin >= 8) {
        quint64 word;
        std::memcpy(&word, begin, 8);
        if (word & 0x8080808080808080ULL)
            return false;
        begin += 8;
    }
    for (; begin != end; ++begin) {
        if (*begin & 0x80)
            return false;
    }
    return true;
}

// Appends `begin`..`end` with every ill-formed sequence replaced by U+FFFD,
// one replacement per maximal ill-formed subpart.
void appendUtf8(QByteArray &out, const char *begin, const char *end)
{
    if (isAscii(begin, end)) {
        out.append(begin, end - begin);
        return;
    }
    static const char replacement[] = "\xEF\xBF\xBD";
    const auto *p = reinterpret_cast<const unsigned char *>(begin);
    const auto *stop = reinterpret_cast<const unsigned char *>(end);
    while (p < stop) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            out.append(char(lead));
            ++p;
            continue;
        }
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
        }
        int taken = 1;
        bool valid = trailing > 0;
        for (int i = 0; i < trailing; ++i) {
            if (p + taken >= stop) {
                valid = false;
                break;
            }
            const unsigned char next = p[taken];
            if (next < low || next > high) {
                valid = false;
                break;
            }
            low = 0x80;
            high = 0xBF;
            ++taken;
        }
        if (valid)
            out.append(reinterpret_cast<const char *>(p), taken);
        else
            out.append(replacement, 3);
        p += taken;
    }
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
    if (m_afterCr) {
        if (*p == '\n')
            ++p;
        m_afterCr = false;
    }
    // The next CR and LF are looked up separately and remembered, so that a
    // file without one of them is not searched again for it at every line.
    const auto find = [&](char c) {
        const void *found = std::memchr(p, c, size_t(end - p));
        return found ? static_cast<const char *>(found) : end;
    };
    const char *nextCr = find('\r');
    const char *nextLf = find('\n');
    while (p != end) {
        if (nextCr < p)
            nextCr = find('\r');
        if (nextLf < p)
            nextLf = find('\n');
        const char *stop = nextCr < nextLf ? nextCr : nextLf;
        if (stop == end) {
            m_partial.append(p, end - p);
            return;
        }
        if (m_partial.isEmpty()) {
            takeLine(p, stop);
        } else {
            m_partial.append(p, stop - p);
            takeLine(m_partial.constData(), m_partial.constData() + m_partial.size());
            m_partial.clear();
        }
        p = stop + 1;
        if (*stop == '\r') {
            if (p == end)
                m_afterCr = true;
            else if (*p == '\n')
                ++p;
        }
    }
}

KeptLines KeptLinesReader::finish()
{
    if (!m_partial.isEmpty()) {
        takeLine(m_partial.constData(), m_partial.constData() + m_partial.size());
        m_partial.clear();
    }
    return std::move(m_lines);
}

void KeptLinesReader::takeLine(const char *begin, const char *end)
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
    if (continuation) {
        // The last kept line is always the end of the buffer.
        if (!m_lines.starts.empty())
            appendUtf8(m_lines.bytes, begin, end);
        return;
    }
    if (begin == end)
        return;
    m_lines.starts.push_back(m_lines.bytes.size());
    appendUtf8(m_lines.bytes, begin, end);
}
