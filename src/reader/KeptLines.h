#pragma once

#include "PageBuffer.h"

#include <QByteArrayView>
#include <iterator>
#include <memory>
#include <optional>

// What a kept line is to the event walk: one of the four markers of events
// and alarms, one of the seven captured properties, or neither.
enum class LineKind : quint8
{
    Other,
    BeginEvent,
    EndEvent,
    BeginAlarm,
    EndAlarm,
    Start,
    End,
    Summary,
    Location,
    Description,
    Categories,
    Attendee
};
// Markers are whole lines; a property is found by the start of its name.
LineKind lineKind(QByteArrayView line);

struct KeptLine
{
    LineKind kind;
    QByteArrayView text;
};

// Kept lines one after the other, each a record: the kind's byte, the text's
// length in bytes (seven bits a byte, low bits first, the high bit set on
// every byte but the last) and the text.
class LineRange
{
public:
    explicit LineRange(QByteArrayView records) : m_records(records) {}

    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = KeptLine;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = KeptLine;

        Iterator() = default;
        explicit Iterator(const char *at) : m_at(at) {}
        KeptLine operator*() const
        {
            const char *text = m_at + 1;
            const size_t size = readSize(text);
            return {LineKind(*m_at), QByteArrayView(text, qsizetype(size))};
        }
        Iterator &operator++()
        {
            const char *text = m_at + 1;
            const size_t size = readSize(text);
            m_at = text + size;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator &other) const { return m_at == other.m_at; }

    private:
        // Reads the length that begins at `at`, which then points past it.
        static size_t readSize(const char *&at)
        {
            size_t size = 0;
            for (int shift = 0;; shift += 7) {
                const auto byte = static_cast<unsigned char>(*at++);
                size |= size_t(byte & 0x7F) << shift;
                if (byte < 0x80)
                    return size;
            }
        }

        const char *m_at = nullptr;
    };

    Iterator begin() const { return Iterator(m_records.data()); }
    Iterator end() const { return Iterator(m_records.data() + m_records.size()); }

private:
    QByteArrayView m_records;
};

// A calendar's lines with continuations joined, trimmed, empty ones dropped,
// each with its kind: valid UTF-8, in one buffer that copies share.
class KeptLines
{
public:
    // The lines' records (see LineRange).
    QByteArrayView records() const
    {
        return m_bytes ? QByteArrayView(m_bytes->data(), qsizetype(m_bytes->size()))
                       : QByteArrayView();
    }
    // The "END:VEVENT" lines: no more events than these can be listed.
    qsizetype eventEnds() const { return m_eventEnds; }

    LineRange::Iterator begin() const { return LineRange(records()).begin(); }
    LineRange::Iterator end() const { return LineRange(records()).end(); }

    // A hold on lines that does not keep them: they are there while
    // anything else holds them, and gone after.
    class WeakHold
    {
    public:
        explicit WeakHold(const KeptLines &lines)
            : m_bytes(lines.m_bytes), m_eventEnds(lines.m_eventEnds)
        {}
        // The lines, or none when they are gone.
        std::optional<KeptLines> lines() const
        {
            KeptLines lines;
            lines.m_bytes = m_bytes.lock();
            if (!lines.m_bytes)
                return std::nullopt;
            lines.m_eventEnds = m_eventEnds;
            return lines;
        }

    private:
        std::weak_ptr<const PageBuffer> m_bytes;
        qsizetype m_eventEnds;
    };

private:
    friend class KeptLinesReader;

    std::shared_ptr<const PageBuffer> m_bytes;
    qsizetype m_eventEnds = 0;
};

// Turns a file's bytes, handed over in pieces of any size, into its kept
// lines. CR LF, LF and a lone CR each end a line; a line that begins with a
// blank continues the kept line before it (one before the first kept line is
// dropped); a byte-order mark at the start is dropped. A kept line's bytes are
// checked as UTF-8 with its continuations joined, so that a character that a
// fold cut in two reads whole; bytes that are not valid UTF-8 then become
// U+FFFD. Unless told to keep every line, only the lines that the event walk
// uses are kept: the markers and the captured properties, each with its
// continuations.
class KeptLinesReader
{
public:
    enum class Keep
    {
        EventLines,
        EveryLine
    };
    // `expectedSize`: the file's size, so that room is made once.
    explicit KeptLinesReader(qsizetype expectedSize = 0, Keep keep = Keep::EventLines);

    void append(QByteArrayView bytes);
    KeptLines finish();

private:
    // What the line whose end has not come yet has reached.
    enum class OpenLine : quint8
    {
        None,    // no such line
        Blanks,  // its leading blanks
        Text,    // its text, appended to the last record
        Dropped, // a line that is not kept, or a continuation of one
    };

    void takeBytes(const char *p, const char *end);
    void takeLine(const char *begin, const char *end, bool ascii);
    void takePiece(const char *begin, const char *end, bool ascii);
    void endPiecedLine();
    void appendPiece(const char *begin, const char *end, bool ascii);
    void takeCarried(const char *&begin, const char *end);
    void holdBlanks(const char *begin, const char *end);
    void learnKindEarly(size_t from);
    void closeLine();

    PageBuffer m_bytes;
    qsizetype m_lineStart = -1; // the last line's record, which continuations may still join
    LineKind m_lineKind = LineKind::Other;
    bool m_kindKnown = false; // before the line's end
    qsizetype m_eventEnds = 0;
    // A line longer than the piece that holds its start goes straight into
    // the records, piece by piece, and is never copied whole elsewhere.
    OpenLine m_open = OpenLine::None;
    bool m_openContinues = false; // the open line is a continuation
    size_t m_openText = 0;        // where its text begins in m_bytes
    // The start of a UTF-8 sequence that the piece or the physical line cut
    // off, complete so far.
    char m_carry[3] = {};
    int m_carrySize = 0;
    // Blanks after it that may still be the line's last wait in m_bytes
    // behind room for its U+FFFD, which begins here; -1 for none.
    qsizetype m_gapAt = -1;
    // The file's first bytes, while they may still be a byte-order mark.
    char m_head[3] = {};
    int m_headSize = 0;
    bool m_atStart = true;
    Keep m_keep;
};
