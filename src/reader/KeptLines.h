#pragma once

#include "PageBuffer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstring>
#include <iterator>
#include <memory>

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

// Kept lines one after the other, each its kind's byte, its text and "\n".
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
        Iterator(const char *at, const char *stop) : m_at(at), m_stop(stop) { findEnd(); }
        KeptLine operator*() const { return {LineKind(*m_at), QByteArrayView(m_at + 1, m_end)}; }
        Iterator &operator++()
        {
            m_at = m_end + 1;
            findEnd();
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
        void findEnd()
        {
            if (m_at != m_stop)
                m_end = static_cast<const char *>(
                    std::memchr(m_at + 1, '\n', size_t(m_stop - m_at - 1)));
        }

        const char *m_at = nullptr;
        const char *m_end = nullptr;
        const char *m_stop = nullptr;
    };

    Iterator begin() const
    {
        return Iterator(m_records.data(), m_records.data() + m_records.size());
    }
    Iterator end() const
    {
        const char *const stop = m_records.data() + m_records.size();
        return Iterator(stop, stop);
    }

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
    qsizetype count() const { return m_count; }
    // The "END:VEVENT" lines: no more events than these can be listed.
    qsizetype eventEnds() const { return m_eventEnds; }

    LineRange::Iterator begin() const { return LineRange(records()).begin(); }
    LineRange::Iterator end() const { return LineRange(records()).end(); }

private:
    friend class KeptLinesReader;

    std::shared_ptr<const PageBuffer> m_bytes;
    qsizetype m_count = 0;
    qsizetype m_eventEnds = 0;
};

// Turns a file's bytes, handed over in pieces of any size, into its kept
// lines. CR LF, LF and a lone CR each end a line; a line that begins with a
// blank continues the kept line before it (one before the first kept line is
// dropped); a byte-order mark at the start is dropped; bytes that are not
// valid UTF-8 become U+FFFD. Unless told to keep every line, only the lines
// that the event walk uses are kept: the markers and the captured properties,
// each with its continuations.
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
    void takeLine(const char *begin, const char *end, bool ascii);
    void closeLine();

    PageBuffer m_bytes;
    qsizetype m_lineStart = -1; // the last line's record, which continuations may still join
    LineKind m_lineKind = LineKind::Other;
    bool m_kindKnown = false; // before the line's end
    qsizetype m_count = 0;
    qsizetype m_eventEnds = 0;
    QByteArray m_partial; // a line whose end has not come yet
    bool m_firstLine = true;
    Keep m_keep;
};
