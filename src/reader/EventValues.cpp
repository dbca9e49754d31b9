#include "EventValues.h"

#include "Numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

bool isContinuation(char c)
{
    return (uchar(c) & 0xC0) == 0x80;
}

// One character of UTF-8 text starting at `p`; `length` its bytes.
char32_t decodeAt(const char *p, const char *end, qsizetype &length)
{
    const uchar lead = uchar(*p);
    length = 1;
    if (lead < 0x80)
        return lead;
    const int trailing = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (trailing == 0 || end - p <= trailing)
        return 0xFFFD;
    char32_t c = lead & (0x3F >> trailing);
    for (int i = 1; i <= trailing; ++i) {
        if (!isContinuation(p[i])) {
            length = i;
            return 0xFFFD;
        }
        c = (c << 6) | (uchar(p[i]) & 0x3F);
    }
    length = trailing + 1;
    return c;
}

// Up to six characters of a text, enough for any number of a date value.
struct Characters
{
    std::array<char32_t, 6> chars{};
    size_t size = 0;
};

Characters firstCharacters(QByteArrayView text, size_t count)
{
    Characters result;
    const char *p = text.data();
    const char *const end = p + text.size();
    while (p != end && result.size < count) {
        qsizetype length = 0;
        result.chars[result.size++] = decodeAt(p, end, length);
        p += length;
    }
    return result;
}

Characters lastCharacters(QByteArrayView text, size_t count)
{
    qsizetype start = text.size();
    for (size_t found = 0; start > 0 && found < count; ++found) {
        --start;
        while (start > 0 && isContinuation(text[start]))
            --start;
    }
    return firstCharacters(text.sliced(start), count);
}

// The leading number of characters `from` to `from + count - 1` (0-based).
qint64 numberAt(const Characters &text, size_t from, size_t count)
{
    const size_t to = std::min(text.size, from + count);
    // Plain digits, the usual case, need no general conversion.
    qint64 digits = 0;
    bool plain = from < to;
    for (size_t i = from; plain && i < to; ++i) {
        plain = text.chars[i] >= '0' && text.chars[i] <= '9';
        digits = digits * 10 + qint64(text.chars[i] - '0');
    }
    if (plain)
        return digits;

    char16_t units[12];
    qsizetype size = 0;
    for (size_t i = from; i < to; ++i) {
        const char32_t c = text.chars[i];
        if (c >= 0x10000) {
            units[size++] = char16_t(0xD800 + ((c - 0x10000) >> 10));
            units[size++] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units[size++] = char16_t(c);
        }
    }
    return leadingInteger(QStringView(units, size));
}

// A parameter value without its double quotes; an unquoted one whole.
QByteArrayView unquoted(QByteArrayView value)
{
    if (!value.startsWith('"'))
        return value;
    value = value.sliced(1);
    const qsizetype close = value.indexOf('"');
    return close < 0 ? value : value.first(close);
}

// Where the value of a content line begins: after the first ":" outside double
// quotes, so that a quoted parameter such as TZID="(UTC-05:00) Eastern Time"
// stays a parameter; after the first ":" when an unclosed quote hides every
// one; -1 without any ":".
qsizetype valueStart(QByteArrayView line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i + 1;
    }
    const qsizetype colon = line.indexOf(':');
    return colon < 0 ? -1 : colon + 1;
}

} // namespace

bool readDateTime(QByteArrayView line, DateTimeValue &value)
{
    const qsizetype start = valueStart(line);
    if (start < 0)
        return false;
    QByteArrayView text = line.sliced(start);
    const qsizetype next = text.indexOf(':');
    if (next >= 0)
        text = text.first(next);
    if (text.isEmpty())
        return false;

    qsizetype firstT = -1;
    int tCount = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == 'T' || text[i] == 't') {
            if (tCount++ == 0)
                firstT = i;
        }
    }
    QByteArrayView date = tCount == 0 ? text : text.first(firstT);
    QByteArrayView time = "120000";
    value.dateOnly = tCount != 1;
    if (tCount == 1)
        time = text.sliced(firstT + 1);

    const Characters dateHead = firstCharacters(date, 6);
    const Characters dateTail = lastCharacters(date, 2);
    const Characters timeHead = firstCharacters(time, 6);
    value.year = numberAt(dateHead, 0, 4);
    value.month = numberAt(dateHead, 4, 2);
    value.day = numberAt(dateTail, 0, 2);
    value.hour = numberAt(timeHead, 0, 2);
    value.minute = numberAt(timeHead, 2, 2);
    value.second = numberAt(timeHead, 4, 2);
    return true;
}

QByteArrayView textValue(QByteArrayView lines)
{
    const qsizetype start = valueStart(lines);
    return start < 0 ? QByteArrayView() : lines.sliced(start);
}

char *TextCleaner::clean(QByteArrayView piece, char *out)
{
    // An empty piece may have no data at all, which memmove must not be given.
    if (piece.isEmpty())
        return out;
    const char *in = piece.data();
    const char *const end = in + piece.size();
    if (m_clean == TextClean::AsWritten) {
        std::memmove(out, in, size_t(piece.size()));
        return out + piece.size();
    }
    const QByteArrayView lineBreak = m_clean == TextClean::LineBreaksAsComma ? ", " : "";
    const auto writeLineBreak = [&] {
        std::memcpy(out, lineBreak.data(), size_t(lineBreak.size()));
        out += lineBreak.size();
    };
    while (in != end) {
        if (!m_firstPass && !m_secondPass) {
            // Nothing open: the text up to the next backslash stays as it is.
            const auto *backslash =
                static_cast<const char *>(std::memchr(in, '\\', size_t(end - in)));
            const char *const stop = backslash ? backslash : end;
            std::memmove(out, in, size_t(stop - in));
            out += stop - in;
            in = stop;
            if (!backslash)
                break;
        }
        const char c = *in++;
        if (m_firstPass) {
            m_firstPass = false;
            if (asciiLower(c) == 'r') {
                // A line break of characters closes a backslash that the
                // second pass holds (the third drops it); none leaves it open.
                if (!lineBreak.isEmpty())
                    m_secondPass = false;
                writeLineBreak();
                continue;
            }
            // The backslash goes on to the second pass; one that it held
            // before is followed by no "n" and dropped.
            m_secondPass = true;
        }
        if (c == '\\') {
            m_firstPass = true;
        } else if (std::exchange(m_secondPass, false) && asciiLower(c) == 'n') {
            writeLineBreak();
        } else {
            *out++ = c;
        }
    }
    return out;
}

qsizetype settledSize(QByteArrayView value, qsizetype most)
{
    // Only "\r" may leave open a backslash that came before it.
    const auto open = [value](qsizetype size) {
        return value[size - 1] == '\\' ||
               (size > 1 && asciiLower(value[size - 1]) == 'r' && value[size - 2] == '\\');
    };
    qsizetype size = std::min(most, value.size());
    while (size > 0 && ((size < value.size() && isContinuation(value[size])) || open(size)))
        --size;
    return size;
}

void appendCleanText(QByteArray &cell, QByteArrayView value, TextClean clean)
{
    const qsizetype begin = cell.size();
    cell.append(value);
    if (clean == TextClean::AsWritten || !value.contains('\\'))
        return;
    char *const first = cell.data() + begin;
    TextCleaner cleaner(clean);
    cell.truncate(cleaner.clean(QByteArrayView(first, value.size()), first) - cell.constData());
}

QByteArrayView CleanPieces::next()
{
    while (!m_rest.isEmpty()) {
        const QByteArrayView written = m_rest.first(wholeCharactersSize(m_rest, cleanPieceBytes));
        m_rest = m_rest.sliced(written.size());
        if (m_cleaner.keepsAsItIs(written))
            return written;
        const QByteArrayView cleaned(m_cleaned.data(), m_cleaner.clean(written, m_cleaned.data()));
        if (!cleaned.isEmpty())
            return cleaned;
    }
    return {};
}

qsizetype cleanCharacterCount(WrittenText text, qsizetype most)
{
    qsizetype found = 0;
    for (CleanPieces pieces(text); found < most;) {
        const QByteArrayView piece = pieces.next();
        if (piece.isEmpty())
            break;
        found += characterCount(piece, most - found);
    }
    return found;
}

bool appendCleanStart(QByteArray &cell, QByteArrayView value, TextClean clean, qsizetype characters)
{
    CleanPieces pieces({value, clean});
    qsizetype found = 0;
    for (QByteArrayView piece = pieces.next(); !piece.isEmpty(); piece = pieces.next()) {
        const qsizetype size = leadingCharactersSize(piece, characters - found);
        cell.append(piece.first(size));
        if (size < piece.size())
            return true;
        found += characterCount(piece);
    }
    return false;
}

void appendAttendee(QByteArray &cell, QByteArrayView line)
{
    if (!startsWithNoCase(line, "attendee;"))
        return;
    // Parameters run to the first ":" outside double quotes, separated by
    // ";" outside double quotes.
    const char *p = line.data() + 9;
    const char *const end = line.data() + line.size();
    bool last = false;
    while (!last) {
        const char *const begin = p;
        for (; p != end && *p != ';' && *p != ':'; ++p) {
            if (*p == '"') {
                const auto *close =
                    static_cast<const char *>(std::memchr(p + 1, '"', size_t(end - p - 1)));
                p = close ? close : end - 1; // an unclosed quote runs to the end
            }
        }
        last = p == end || *p == ':';
        const QByteArrayView parameter(begin, p);
        if (p != end)
            ++p;
        if (startsWithNoCase(parameter, "cn=")) {
            if (!cell.isEmpty())
                cell.append(", ");
            cell.append(unquoted(parameter.sliced(3)));
        } else if (startsWithNoCase(parameter, "email=")) {
            cell.append(" (");
            cell.append(unquoted(parameter.sliced(6)));
            cell.append(')');
        }
    }
}

double hoursBetween(double start, double end)
{
    // Whole numbers, so that less than a minute before the start is 0, not -0.
    const auto minutes = qint64(std::trunc(end - start)) / 60;
    return double(minutes) / 60;
}

QString hoursText(double hours, QStringView separator)
{
    QString text = twoDecimals(hours);
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0)
        text.replace(point, 1, separator.data(), separator.size());
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0)
        text.replace(comma, 1, separator.data(), separator.size());
    return text;
}

qsizetype characterCount(QByteArrayView utf8, qsizetype most)
{
    if (utf8.size() <= most)
        return std::count_if(utf8.begin(), utf8.end(), [](char c) { return !isContinuation(c); });
    qsizetype found = 0;
    for (auto at = utf8.begin(); at != utf8.end() && found < most; ++at)
        found += isContinuation(*at) ? 0 : 1;
    return found;
}

qsizetype leadingCharactersSize(QByteArrayView utf8, qsizetype count)
{
    qsizetype found = 0;
    for (qsizetype at = 0; at < utf8.size(); ++at) {
        if (!isContinuation(utf8[at]) && found++ == count)
            return at;
    }
    return utf8.size();
}

qsizetype wholeCharactersSize(QByteArrayView utf8, qsizetype most)
{
    if (utf8.size() <= most)
        return utf8.size();
    // The byte after the cut begins the character that does not fit; bytes
    // that begin no character are cut anywhere.
    qsizetype size = most;
    while (size > 0 && isContinuation(utf8[size]))
        --size;
    return size > 0 ? size : most;
}

qsizetype alikeCharactersSize(QByteArrayView first, QByteArrayView second)
{
    const qsizetype size = std::min(first.size(), second.size());
    qsizetype alike =
        std::mismatch(first.begin(), first.begin() + size, second.begin()).first - first.begin();
    // Back to the start of the character in which they part.
    while (alike > 0 && alike < first.size() && isContinuation(first[alike]))
        --alike;
    return alike;
}

qsizetype characterCount(QStringView text)
{
    return text.size() -
           std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}
