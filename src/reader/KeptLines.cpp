#include "KeptLines.h"

#include "EventValues.h"

#include <QtAlgorithms>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype longestMarker = 12; // "BEGIN:VEVENT", longer than any keyword

// `lowerText` is in lower case.
bool equalsNoCase(QByteArrayView text, QByteArrayView lowerText)
{
    return text.size() == lowerText.size() && startsWithNoCase(text, lowerText);
}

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
void appendUtf8(PageBuffer &out, const char *begin, const char *end)
{
    const auto *p = reinterpret_cast<const unsigned char *>(begin);
    const auto *const stop = reinterpret_cast<const unsigned char *>(end);
    const unsigned char *run = p;
    while (p < stop) {
        // Eight ASCII bytes at a time, on to the first byte that is not.
        if (stop - p >= 8) {
            const quint64 high = qFromLittleEndian<quint64>(p) & 0x8080808080808080ULL;
            if (!high) {
                p += 8;
                continue;
            }
            p += qCountTrailingZeroBits(high) / 8;
        } else if (*p < 0x80) {
            ++p;
            continue;
        }
        const int length = sequenceLength(p, stop);
        if (length > 0) {
            p += length;
            continue;
        }
        out.append(reinterpret_cast<const char *>(run), size_t(p - run));
        out.append("\xEF\xBF\xBD", 3);
        p += length == 0 ? 1 : -length;
        run = p;
    }
    out.append(reinterpret_cast<const char *>(run), size_t(stop - run));
}

// How many bytes at the end of `begin`..`end` start a UTF-8 sequence that
// would be valid were it not cut off there; 0 for none.
int cutSequence(const char *begin, const char *end)
{
    for (int back = 1; back <= 3 && back <= end - begin; ++back) {
        const auto byte = static_cast<unsigned char>(end[-back]);
        if (byte < 0x80)
            return 0;
        if (byte >= 0xC0) {
            const auto *lead = reinterpret_cast<const unsigned char *>(end - back);
            return sequenceLength(lead, lead + back) == -back ? back : 0;
        }
    }
    return 0;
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

LineKind lineKind(QByteArrayView line)
{
    if (line.size() == 12) {
        if (equalsNoCase(line, "begin:vevent"))
            return LineKind::BeginEvent;
        if (equalsNoCase(line, "begin:valarm"))
            return LineKind::BeginAlarm;
    } else if (line.size() == 10) {
        if (equalsNoCase(line, "end:vevent"))
            return LineKind::EndEvent;
        if (equalsNoCase(line, "end:valarm"))
            return LineKind::EndAlarm;
    }
    if (line.isEmpty())
        return LineKind::Other;
    // The property name runs to the first ":", and only its start is compared:
    // a name that merely begins with a keyword counts too. A keyword has no
    // ":", so a line that begins with it has a name at least as long.
    switch (asciiLower(line.front())) {
    case 'd':
        if (startsWithNoCase(line, "dtstart"))
            return LineKind::Start;
        if (startsWithNoCase(line, "dtend"))
            return LineKind::End;
        return startsWithNoCase(line, "description") ? LineKind::Description : LineKind::Other;
    case 's':
        return startsWithNoCase(line, "summary") ? LineKind::Summary : LineKind::Other;
    case 'l':
        return startsWithNoCase(line, "location") ? LineKind::Location : LineKind::Other;
    case 'c':
        return startsWithNoCase(line, "categories") ? LineKind::Categories : LineKind::Other;
    case 'a':
        return startsWithNoCase(line, "attendee") ? LineKind::Attendee : LineKind::Other;
    default:
        return LineKind::Other;
    }
}

KeptLinesReader::KeptLinesReader(qsizetype expectedSize, Keep keep)
    // A line that the walk uses takes at least six bytes of the file, its
    // name and a line end, and its record at most one more while it is short:
    // room for 7/6 of the file.
    // Only many short lines or bytes that are not valid UTF-8 take more, and
    // then the buffer grows.
    : m_bytes(size_t(expectedSize) / 6 * 7 + 16), m_keep(keep)
{}

void KeptLinesReader::append(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    // A byte-order mark at the start of the file is dropped; its three bytes
    // may come in different pieces.
    while (m_atStart && p != end) {
        m_head[m_headSize] = *p++;
        if (m_head[m_headSize] != "\xEF\xBB\xBF"[m_headSize]) {
            m_atStart = false;
            takeBytes(m_head, m_head + m_headSize + 1);
        } else if (++m_headSize == 3) {
            m_atStart = false;
        }
    }
    takeBytes(p, end);
}

void KeptLinesReader::takeBytes(const char *p, const char *end)
{
    while (p != end) {
        bool ascii = true;
        const char *stop = findLineEnd(p, end, ascii);
        if (m_open != OpenLine::None || stop == end) {
            takePiece(p, stop, ascii);
            if (stop == end)
                return;
            endPiecedLine();
        } else {
            takeLine(p, stop, ascii);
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
    if (m_atStart) {
        // Fewer than three bytes, all of them the start of a byte-order mark.
        m_atStart = false;
        takeBytes(m_head, m_head + m_headSize);
    }
    if (m_open != OpenLine::None)
        endPiecedLine();
    closeLine();
    KeptLines lines;
    lines.m_bytes = std::make_shared<const PageBuffer>(std::move(m_bytes));
    lines.m_eventEnds = m_eventEnds;
    return lines;
}

void KeptLinesReader::takeLine(const char *begin, const char *end, bool ascii)
{
    const bool continuation = begin != end && *begin == ' ';
    while (begin != end && isBlank(*begin))
        ++begin;
    while (end != begin && isBlank(end[-1]))
        --end;
    if (continuation ? m_lineStart < 0 : begin == end)
        return;
    // A continuation goes to the last line, always the end of the buffer.
    if (!continuation) {
        closeLine();
        // Longer than a marker, a line's kind is known from its start: one
        // that the walk does not use is never copied, nor are its continuations.
        m_kindKnown = end - begin > longestMarker;
        if (m_kindKnown) {
            m_lineKind = lineKind(QByteArrayView(begin, end));
            if (m_lineKind == LineKind::Other && m_keep == Keep::EventLines)
                return;
        }
        m_lineStart = qsizetype(m_bytes.size());
        m_bytes.extend(2); // the kind and the length, once known
    }
    // Most lines neither complete a sequence nor end in a cut one.
    if (m_carrySize > 0 || (!ascii && uchar(end[-1]) >= 0x80))
        appendPiece(begin, end, ascii);
    else if (ascii)
        m_bytes.append(begin, size_t(end - begin));
    else
        appendUtf8(m_bytes, begin, end);
}

// A piece of a line whose end has not come yet, or the last piece of one,
// taken as takeLine would take the whole line.
void KeptLinesReader::takePiece(const char *begin, const char *end, bool ascii)
{
    if (m_open == OpenLine::None) {
        m_open = OpenLine::Blanks;
        m_openContinues = begin != end && *begin == ' ';
    }
    if (m_open == OpenLine::Blanks) {
        while (begin != end && isBlank(*begin))
            ++begin;
        if (begin == end)
            return;
        if (m_openContinues && m_lineStart < 0) {
            m_open = OpenLine::Dropped;
            return;
        }
        if (!m_openContinues) {
            closeLine();
            m_kindKnown = false;
            m_lineStart = qsizetype(m_bytes.size());
            m_bytes.extend(2);
        }
        m_open = OpenLine::Text;
        m_openText = m_bytes.size();
    }
    if (m_open == OpenLine::Text) {
        const size_t before = m_bytes.size();
        appendPiece(begin, end, ascii);
        if (!m_kindKnown)
            learnKindEarly(before);
    }
}

void KeptLinesReader::endPiecedLine()
{
    // The line's trailing blanks go. After a sequence that waits for a
    // continuation there are only its gap and blanks, or nothing.
    if (m_gapAt >= 0) {
        m_bytes.truncate(size_t(m_gapAt));
        m_gapAt = -1;
    } else if (m_open == OpenLine::Text && m_carrySize == 0) {
        size_t size = m_bytes.size();
        while (size > m_openText && isBlank(m_bytes.data()[size - 1]))
            --size;
        m_bytes.truncate(size);
    }
    m_open = OpenLine::None;
}

// Appends a piece of the last line's text, a physical line or the part of
// one that a piece of the file holds, as appendUtf8 would append the whole
// text with its continuations joined: a sequence cut by the piece's end is
// held back until the next piece or continuation tells whether it is complete.
// A fold may cut a character anywhere.
void KeptLinesReader::appendPiece(const char *begin, const char *end, bool ascii)
{
    while (m_carrySize > 0 && begin != end) {
        if (isBlank(*begin)) {
            const char *text = begin;
            while (text != end && isBlank(*text))
                ++text;
            holdBlanks(begin, text);
            begin = text;
        } else if (m_gapAt >= 0) {
            // The blanks were inside the text: the sequence was cut short, and
            // its U+FFFD stands in the gap.
            m_gapAt = -1;
            m_carrySize = 0;
        } else {
            takeCarried(begin, end);
        }
    }
    if (begin == end)
        return;
    if (ascii) {
        m_bytes.append(begin, size_t(end - begin));
        return;
    }
    // Blanks at the end may be the line's last: they must not cut a sequence short.
    const char *textEnd = end;
    while (textEnd != begin && isBlank(textEnd[-1]))
        --textEnd;
    m_carrySize = cutSequence(begin, textEnd);
    if (m_carrySize == 0) {
        appendUtf8(m_bytes, begin, end);
        return;
    }
    appendUtf8(m_bytes, begin, textEnd - m_carrySize);
    std::memcpy(m_carry, textEnd - m_carrySize, size_t(m_carrySize));
    if (textEnd != end)
        holdBlanks(textEnd, end);
}

// Takes the bytes at `begin` that the carried sequence waits for, up to a
// blank: appends the sequence or its U+FFFD once complete or ill-formed.
void KeptLinesReader::takeCarried(const char *&begin, const char *end)
{
    unsigned char sequence[4];
    std::memcpy(sequence, m_carry, size_t(m_carrySize));
    const int wanted = sequence[0] >= 0xF0 ? 4 : sequence[0] >= 0xE0 ? 3 : 2;
    const qsizetype room = std::min<qsizetype>(wanted - m_carrySize, end - begin);
    int taken = 0;
    for (; taken < room && !isBlank(begin[taken]); ++taken)
        sequence[m_carrySize + taken] = static_cast<unsigned char>(begin[taken]);
    const int size = m_carrySize + taken;
    const int length = sequenceLength(sequence, sequence + size);
    if (length > 0) {
        m_bytes.append(reinterpret_cast<const char *>(sequence), size_t(length));
        begin += length - m_carrySize;
        m_carrySize = 0;
    } else if (-length == size && size < wanted) {
        // Still incomplete: the piece has ended, or blanks follow.
        std::memcpy(m_carry, sequence, size_t(size));
        m_carrySize = size;
        begin += taken;
    } else {
        m_bytes.append("\xEF\xBF\xBD", 3);
        begin += -length - m_carrySize;
        m_carrySize = 0;
    }
}

// Blanks after the carried sequence: trimmed at the line's end, where a
// continuation may still complete the sequence; inside the text, they follow
// the sequence's U+FFFD. They go after a gap of its size, which holds it.
void KeptLinesReader::holdBlanks(const char *begin, const char *end)
{
    if (m_gapAt < 0) {
        m_gapAt = qsizetype(m_bytes.size());
        m_bytes.append("\xEF\xBF\xBD", 3);
    }
    m_bytes.append(begin, size_t(end - begin));
}

// Once the open line's text goes on past the length of a marker, its kind is
// known from its start: a line that the walk does not use is dropped then,
// and the rest of it is never copied. `from`: where the new text begins.
void KeptLinesReader::learnKindEarly(size_t from)
{
    const size_t textStart = size_t(m_lineStart) + 2;
    // Trailing blanks may still be trimmed: only a later byte that is not
    // blank makes the text longer than a marker.
    for (size_t at = std::max(from, textStart + size_t(longestMarker)); at < m_bytes.size(); ++at) {
        if (isBlank(m_bytes.data()[at]))
            continue;
        m_kindKnown = true;
        m_lineKind = lineKind(QByteArrayView(m_bytes.data() + textStart, longestMarker + 1));
        if (m_lineKind == LineKind::Other && m_keep == Keep::EventLines) {
            m_bytes.truncate(size_t(m_lineStart));
            m_lineStart = -1;
            m_open = OpenLine::Dropped;
            m_carrySize = 0;
            m_gapAt = -1;
        }
        return;
    }
}

// The last line is complete once no continuation can follow.
void KeptLinesReader::closeLine()
{
    if (m_lineStart < 0)
        return;
    if (m_carrySize > 0) {
        // A sequence cut by the line's end that no continuation completed.
        m_bytes.append("\xEF\xBF\xBD", 3);
        m_carrySize = 0;
    }
    const size_t textStart = size_t(m_lineStart) + 2;
    const size_t size = m_bytes.size() - textStart;
    if (!m_kindKnown)
        m_lineKind = lineKind(QByteArrayView(m_bytes.data() + textStart, qsizetype(size)));
    if (m_lineKind == LineKind::Other && m_keep == Keep::EventLines) {
        m_bytes.truncate(size_t(m_lineStart));
    } else {
        // A length of more than seven bits moves the text to make room.
        size_t lengthBytes = 1;
        for (size_t rest = size >> 7; rest != 0; rest >>= 7)
            ++lengthBytes;
        if (lengthBytes > 1) {
            m_bytes.extend(lengthBytes - 1);
            std::memmove(m_bytes.data() + textStart + lengthBytes - 1, m_bytes.data() + textStart,
                         size);
        }
        char *at = m_bytes.data() + m_lineStart;
        *at++ = char(m_lineKind);
        size_t rest = size;
        for (; rest >= 0x80; rest >>= 7)
            *at++ = char(0x80 | (rest & 0x7F));
        *at = char(rest);
        if (m_lineKind == LineKind::EndEvent)
            ++m_eventEnds;
    }
    m_lineStart = -1;
}
