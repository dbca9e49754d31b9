#include "TextOrder.h"

#include "EventValues.h"

#include <QStringDecoder>
#include <QVarLengthArray>
#include <algorithm>
#include <utility>

namespace {

// The units of a block of keys.
constexpr qsizetype blockUnits = 16 * 1024;

// Decodes `utf8` to `out` and folds it there as QString::toCaseFolded does:
// code point by code point, each into one of the same length in UTF-16.
// Returns the end of what it wrote.
QChar *appendFolded(QChar *out, QByteArrayView utf8, QStringDecoder &decoder)
{
    QChar *const end = decoder.appendToBuffer(out, utf8);
    for (QChar *c = out; c != end; ++c) {
        const char16_t unit = c->unicode();
        if (unit < 0x80) {
            if (unit >= u'A' && unit <= u'Z')
                *c = QChar(unit + (u'a' - u'A'));
        } else if (QChar::isHighSurrogate(unit) && c + 1 != end && c[1].isLowSurrogate()) {
            const char32_t folded =
                QChar::toCaseFolded(QChar::surrogateToUcs4(unit, c[1].unicode()));
            c[0] = QChar(QChar::highSurrogate(folded));
            c[1] = QChar(QChar::lowSurrogate(folded));
            ++c;
        } else {
            *c = QChar(char16_t(QChar::toCaseFolded(char32_t(unit))));
        }
    }
    return end;
}

// The folded form of a text from some point on: the folded units that it
// has there already, then the rest of its written bytes cleaned, decoded and
// folded a piece at a time.
class FoldedPieces
{
public:
    // `atStart`: nothing of the cleaned text comes before `rest`, so that a
    // byte-order mark there is dropped, as QString::fromUtf8 drops it.
    FoldedPieces(QStringView folded, QByteArrayView rest, TextClean clean, bool atStart)
        : m_folded(folded), m_rest({rest, clean}),
          m_decoder(QStringDecoder::Utf8, atStart ? QStringDecoder::Flag::Default
                                                  : QStringDecoder::Flag::ConvertInitialBom)
    {}

    // The next piece; empty at the end of the text.
    QStringView next()
    {
        QStringView piece = std::exchange(m_folded, {});
        while (piece.isEmpty()) {
            const QByteArrayView bytes = m_rest.next();
            if (bytes.isEmpty())
                break;
            m_units.resize(m_decoder.requiredSpace(bytes.size()));
            piece = QStringView(m_units.data(), appendFolded(m_units.data(), bytes, m_decoder));
        }
        return piece;
    }

private:
    QStringView m_folded;
    CleanPieces m_rest;
    QStringDecoder m_decoder;
    QVarLengthArray<QChar, cleanPieceBytes + 1> m_units;
};

int compareFolded(FoldedPieces &first, FoldedPieces &second)
{
    QStringView x;
    QStringView y;
    for (;;) {
        if (x.isEmpty())
            x = first.next();
        if (y.isEmpty())
            y = second.next();
        if (x.isEmpty() || y.isEmpty())
            return int(!x.isEmpty()) - int(!y.isEmpty());
        const qsizetype size = std::min(x.size(), y.size());
        if (const int order = x.first(size).compare(y.first(size)); order != 0)
            return order;
        x = x.sliced(size);
        y = y.sliced(size);
    }
}

} // namespace

TextOrder::TextOrder(const EventList &list, int listColumn)
    : m_list(list), m_column(listColumn), m_keys(size_t(list.rowCount())),
      m_texts(size_t(list.rowCount()))
{
    // A U+FEFF at the start of a text, which shows nothing, takes no part in
    // its order.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QChar *at = nullptr;
    QChar *blockEnd = nullptr;
    char cleaned[keyBytes];
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        const WrittenText text = list.cellValue(row, listColumn, m_first);
        m_clean = text.clean; // the same for every row of a column
        // The key ends where cleaning can begin afresh with the rest, which
        // is then cleaned on its own; cleaning never makes more bytes.
        const QByteArrayView head = text.value.first(
            text.value.size() <= keyBytes ? text.value.size() : settledSize(text.value, keyBytes));
        TextCleaner cleaner(m_clean);
        const QByteArrayView cleanHead(cleaned, cleaner.clean(head, cleaned));
        Key &key = m_keys[size_t(row)];
        key.bytes = quint16(head.size());
        key.whole = head.size() == text.value.size();
        key.atStart = cleanHead.isEmpty();
        if (!key.whole && !m_first.holds(text.value))
            m_texts[size_t(row)] = text.value;
        if (blockEnd - at < decoder.requiredSpace(cleanHead.size())) {
            m_blocks.push_back(std::make_unique<QChar[]>(blockUnits));
            at = m_blocks.back().get();
            blockEnd = at + blockUnits;
        }
        decoder.resetState();
        key.units = at;
        at = appendFolded(at, cleanHead, decoder);
        key.size = quint16(at - key.units);
    }
}

QByteArrayView TextOrder::rest(qsizetype row, EventList::CellBuffer &buffer) const
{
    const Key &key = m_keys[size_t(row)];
    if (key.whole)
        return {};
    const QByteArrayView kept = m_texts[size_t(row)];
    return (kept.isEmpty() ? m_list.cellValue(row, m_column, buffer).value : kept)
        .sliced(key.bytes);
}

int TextOrder::compare(qsizetype a, qsizetype b) const
{
    const Key &x = m_keys[size_t(a)];
    const Key &y = m_keys[size_t(b)];
    const QStringView first(x.units, x.size);
    const QStringView second(y.units, y.size);
    const qsizetype size = std::min(x.size, y.size);
    if (const int order = first.first(size).compare(second.first(size)); order != 0)
        return order;
    // Alike as far as the shorter key goes: a whole text that ends there
    // comes first, and only texts that both go on are read further, from
    // where their keys end.
    if (x.size == size && x.whole)
        return y.size == size && y.whole ? 0 : -1;
    if (y.size == size && y.whole)
        return 1;
    QByteArrayView firstBytes = rest(a, m_first);
    QByteArrayView secondBytes = rest(b, m_second);
    if (x.size == y.size && !x.atStart && !y.atStart) {
        // Both rests begin afresh, and bytes written alike clean and fold
        // alike: only those from where cleaning may begin afresh before they
        // part are read.
        const qsizetype alike =
            settledSize(firstBytes, alikeCharactersSize(firstBytes, secondBytes));
        firstBytes = firstBytes.sliced(alike);
        secondBytes = secondBytes.sliced(alike);
    }
    FoldedPieces firstRest(first.sliced(size), firstBytes, m_clean, x.atStart);
    FoldedPieces secondRest(second.sliced(size), secondBytes, m_clean, y.atStart);
    return compareFolded(firstRest, secondRest);
}
