#include "CsvExport.h"

#include "Utf8Pieces.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <new>

namespace {

constexpr qsizetype blockSize = 64 * 1024;
// A line that grows past this inside a cell goes out before it ends.
constexpr qsizetype longLine = 4 * blockSize;

} // namespace

bool CsvWriter::addField(QStringView text)
{
    return addField([text](const CellPieces::Take &take) { return forEachUtf8Piece(text, take); });
}

bool CsvWriter::addField(const std::function<bool(const CellPieces::Take &)> &forEachPiece)
{
    m_block += '"';
    const bool written = forEachPiece([this](QByteArrayView piece) {
        // A double quote is one byte in UTF-8, never part of another character.
        for (qsizetype quote = piece.indexOf('"'); quote >= 0; quote = piece.indexOf('"')) {
            m_block.append(piece.first(quote + 1)).append('"');
            piece = piece.sliced(quote + 1);
        }
        m_block.append(piece);
        return m_block.size() < longLine || writeBlock();
    });
    m_block += "\";";
    return written;
}

bool CsvWriter::endLine()
{
    m_block += '\n';
    return m_block.size() < blockSize || writeBlock();
}

bool CsvWriter::finish()
{
    return m_block.isEmpty() || writeBlock();
}

bool CsvWriter::writeBlock()
{
    // A full disk takes part of a block without naming a cause; writing the
    // rest then fails with it.
    qsizetype done = 0;
    while (done < m_block.size()) {
        const qint64 written = m_device.write(m_block.constData() + done, m_block.size() - done);
        if (written <= 0)
            break;
        done += written;
    }
    const bool complete = done == m_block.size();
    m_block.clear();
    return complete;
}

bool writeCsv(const QAbstractItemModel &model, const CellPieces &cells, QIODevice &device)
{
    CsvWriter writer(device);
    const int columns = model.columnCount();
    bool written = true;
    for (int c = 0; c < columns && written; ++c)
        written = writer.addField(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    written = written && writer.endLine();

    const int rows = model.rowCount();
    for (int r = 0; r < rows && written; ++r) {
        for (int c = 0; c < columns && written; ++c) {
            written = writer.addField(
                [&](const CellPieces::Take &take) { return cells.forEachCellPiece(r, c, take); });
        }
        written = written && writer.endLine();
    }
    return written && writer.finish();
}

QString writeCsvFile(const QAbstractItemModel &model, const CellPieces &cells, const QString &path)
{
    QSaveFile file(path);
    // Unbuffered: the writer hands over whole blocks and learns of a failure
    // with its cause at once, not at a later flush that may have lost it.
    try {
        if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
            writeCsv(model, cells, file) && file.commit())
            return {};
    } catch (const std::bad_alloc &) {
        // The part written beside it goes with `file`.
        return QStringLiteral("The CSV file could not be written: not enough memory");
    }
    const QString cause = file.errorString().trimmed();
    return cause.isEmpty() ? QStringLiteral("Unable create the CSV in this folder. The cause may "
                                            "be the 'write' permission?")
                           : cause;
}

QString suggestedCsvName(const Date &today, const QString &calendarFile)
{
    return today.sqlDate() + u'_' + QFileInfo(calendarFile).fileName() +
           QStringLiteral("_export.csv");
}
