#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <limits>

// The values of an event's captured lines (UTF-8), as the list shows them.

// The six numbers of a DTSTART or DTEND line, taken by character position
// from its value; a date without a time is taken at noon.
struct DateTimeValue
{
    qint64 year = 0;
    qint64 month = 0;
    qint64 day = 0;
    qint64 hour = 0;
    qint64 minute = 0;
    qint64 second = 0;
    bool dateOnly = false;
};

// False when the line has no value (no ":" or nothing after it).
bool readDateTime(QByteArrayView line, DateTimeValue &value);

enum class TextClean
{
    LineBreaksDropped, // summary, description
    LineBreaksAsComma, // location
    AsWritten,         // categories
};

// The value of captured lines: everything after the first ":" that no
// parameter quotes; empty without any ":".
QByteArrayView textValue(QByteArrayView lines);

// A text value as its lines write it, and how it is cleaned to be shown.
struct WrittenText
{
    QByteArrayView value;
    TextClean clean = TextClean::AsWritten;
};

// Cleans a text value a piece at a time from its start, each piece going on
// from the one before, so that a huge value is cleaned only as far as needed.
// Escapes are replaced left to right as by three passes, one after the other:
// "\r", then "\n" (either letter case) become the line break that `clean`
// says, then every backslash left is dropped.
class TextCleaner
{
public:
    explicit TextCleaner(TextClean clean) : m_clean(clean) {}

    // Writes the cleaned form of `piece` to `out`, which has room for
    // piece.size() + 1 bytes, and gives the end of what it wrote. A backslash
    // at the end of the piece waits for the next one. At the start of a value
    // the output never runs ahead of the piece: `out` may be piece's own bytes.
    char *clean(QByteArrayView piece, char *out);
    // Whether cleaning `piece` next would give it back as it is.
    bool keepsAsItIs(QByteArrayView piece) const
    {
        return m_clean == TextClean::AsWritten ||
               (!m_firstPass && !m_secondPass && !piece.contains('\\'));
    }

private:
    TextClean m_clean;
    bool m_firstPass = false;  // a backslash that may begin "\r"
    bool m_secondPass = false; // one passed on by the first, may begin "\n"
};

// The bytes of the longest start of a value, no longer than `most`, after
// which cleaning may stop and begin afresh with the rest: it ends before a
// whole character and after one that leaves no escape open (neither a
// backslash nor the "r" of "\r"). 0 when none does.
qsizetype settledSize(QByteArrayView value, qsizetype most);

// The most written bytes of a value that CleanPieces cleans at a time.
constexpr qsizetype cleanPieceBytes = 4096;

// A text value cleaned a piece at a time from its start, each piece from at
// most cleanPieceBytes of its written bytes and ending after a whole
// character: a huge value is cleaned only as far as it is read, and each
// piece of UTF-8 decodes on its own.
class CleanPieces
{
public:
    explicit CleanPieces(WrittenText text) : m_rest(text.value), m_cleaner(text.clean) {}

    // The next piece, valid until the next call; empty after the last one.
    // Bytes that cleaning leaves as they are come where they stand.
    QByteArrayView next();

private:
    QByteArrayView m_rest;
    TextCleaner m_cleaner;
    std::array<char, cleanPieceBytes + 1> m_cleaned;
};

// The characters of a text value cleaned, no more than `most` counted, so
// that a huge value is cleaned only as far as needed.
qsizetype cleanCharacterCount(WrittenText text, qsizetype most);

// Appends `value`, the textValue() of captured lines, cleaned as `clean` says.
void appendCleanText(QByteArray &cell, QByteArrayView value, TextClean clean);
// Appends the first `characters` characters of `value` cleaned, cleaning no
// further than needed; gives whether the cleaned value has more.
bool appendCleanStart(QByteArray &cell, QByteArrayView value, TextClean clean,
                      qsizetype characters);

// Appends the names and addresses of one ATTENDEE line.
void appendAttendee(QByteArray &cell, QByteArrayView line);

// Hours from start to end (total seconds), counting whole minutes only.
double hoursBetween(double start, double end);
QString hoursText(double hours, QStringView separator);

// iCalendar names are compared without regard to letter case; `lowerPrefix`
// is in lower case. Inline: the walk over every line calls them.
inline char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

inline bool startsWithNoCase(QByteArrayView text, QByteArrayView lowerPrefix)
{
    if (text.size() < lowerPrefix.size())
        return false;
    for (qsizetype i = 0; i < lowerPrefix.size(); ++i) {
        if (asciiLower(text[i]) != lowerPrefix[i])
            return false;
    }
    return true;
}

// Characters (not bytes or UTF-16 units) of a text; of UTF-8 text no more
// than `most` are counted, so that a huge text is read only as far as needed.
qsizetype characterCount(QByteArrayView utf8,
                         qsizetype most = std::numeric_limits<qsizetype>::max());
qsizetype characterCount(QStringView text);
// The bytes of the first `count` characters of UTF-8 text; all of them when
// it has no more.
qsizetype leadingCharactersSize(QByteArrayView utf8, qsizetype count);
// The bytes of the longest start of UTF-8 text that is no longer than `most`
// and ends after a whole character (`most` when none does).
qsizetype wholeCharactersSize(QByteArrayView utf8, qsizetype most);
// The bytes of the longest start that two UTF-8 texts have alike, up to the
// end of its last whole character.
qsizetype alikeCharactersSize(QByteArrayView first, QByteArrayView second);
