// libFuzzer target: any bytes as a calendar file, read in pieces of a size the
// input chooses, listed with columns, separator and period it chooses.

#include "EventList.h"
#include "KeptLines.h"
#include "ListRequest.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

KeptLines readInPieces(QByteArrayView bytes, qsizetype pieceSize,
                       KeptLinesReader::Keep keep = KeptLinesReader::Keep::EventLines)
{
    KeptLinesReader reader(0, keep);
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
        reader.append(bytes.sliced(at, std::min(pieceSize, bytes.size() - at)));
    return reader.finish();
}

// The options come from the input's last bytes, so that plain calendars
// serve as seeds unchanged.
quint8 optionByte(QByteArrayView bytes, qsizetype fromEnd)
{
    return bytes.size() > fromEnd ? quint8(bytes[bytes.size() - 1 - fromEnd]) : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const KeptLines whole = readInPieces(bytes, qMax<qsizetype>(1, bytes.size()));
    const KeptLines pieces = readInPieces(bytes, 1 + optionByte(bytes, 0) % 7);
    // Where the reads of a file end must not change its lines.
    if (whole.records() != pieces.records())
        __builtin_trap();

    ListRequest request;
    request.file = QStringLiteral("/fuzz/input.ics");
    const int columns = optionByte(bytes, 1) | (optionByte(bytes, 2) << 8);
    for (int column = 0; column < EventColumnCount; ++column)
        request.colStatus.append((columns >> column) & 1 ? 1 : 0);
    request.separator = optionByte(bytes, 3) & 1 ? QStringLiteral(".") : QStringLiteral(",");
    static const Date periods[][2] = {
        {Date(1904, 1, 1, 0, 0, 0), Date(2099, 12, 31, 23, 59, 59)},
        {Date(2024, 5, 1, 0, 0, 0), Date(2024, 5, 31, 23, 59, 59)},
        {Date(2099, 12, 31, 0, 0, 0), Date(1904, 1, 1, 23, 59, 59)},
        {Date(-9999999, 1, 1, 0, 0, 0), Date(9999999, 12, 31, 23, 59, 59)},
    };
    const auto &period = periods[(optionByte(bytes, 3) >> 1) % 4];
    request.dateFrom = period[0];
    request.dateTo = period[1];

    const EventList list = buildEventList(request, whole);
    if (list.columns.size() != list.headings.size())
        __builtin_trap();
    // Every line kept, the rows are the same as from the lines the walk uses.
    const EventList fromEvery =
        buildEventList(request, readInPieces(bytes, 1 + optionByte(bytes, 0) % 7,
                                             KeptLinesReader::Keep::EveryLine));
    if (fromEvery.rowCount() != list.rowCount() || fromEvery.widthsText != list.widthsText)
        __builtin_trap();
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        for (int column = 0; column < list.columns.size(); ++column) {
            const QString cell = list.cell(row, column);
            const double number = list.sortNumber(row, column);
            // A cell without text has no number to sort by.
            if (cell.isEmpty() && !std::isnan(number))
                __builtin_trap();
            // What the list shows: the whole text, or its start and "…".
            const QString shown = list.shownCell(row, column);
            if (shown != cell &&
                (!shown.endsWith(u'…') || !cell.startsWith(shown.chopped(1)) ||
                 shown.size() > 2 * EventList::shownCharacters + 1 || shown.size() == 1 ||
                 shown.at(shown.size() - 2).isHighSurrogate()))
                __builtin_trap();
            const double other = fromEvery.sortNumber(row, column);
            if (fromEvery.cell(row, column) != cell ||
                (other != number && !(std::isnan(other) && std::isnan(number))))
                __builtin_trap();
        }
    }
    return 0;
}
