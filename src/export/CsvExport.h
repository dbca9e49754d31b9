#pragma once

#include "CellPieces.h"
#include "Date.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

class QAbstractItemModel;
class QIODevice;

// Writes CSV lines to a device: every field in double quotes and followed by
// ";", a double quote inside a field doubled, each line ended by a line feed,
// UTF-8 without a byte-order mark. Complete lines go to the device in blocks
// of about 64 KiB, so the file is never held whole; a long cell goes out in
// pieces while it is converted, never copied whole.
class CsvWriter
{
public:
    explicit CsvWriter(QIODevice &device) : m_device(device) {}

    // Each returns false when the device refused data; its errorString() tells why.
    bool addField(QStringView text);
    // The same for a field whose UTF-8 `forEachPiece` hands to its argument
    // a piece at a time, returning false when that did.
    bool addField(const std::function<bool(const CellPieces::Take &)> &forEachPiece);
    bool endLine();
    // Writes the lines not yet written.
    bool finish();

private:
    bool writeBlock();

    QIODevice &m_device;
    QByteArray m_block;
};

// Writes the model's column headings, then each of its rows in order, the
// cells' whole texts as `cells` hands them out a piece at a time (the list
// may display them cut short). False when the device refused data.
bool writeCsv(const QAbstractItemModel &model, const CellPieces &cells, QIODevice &device);

// Writes the CSV file `path` whole or not at all: beside it first, then
// renamed over it, so a failure leaves a file of that name as it was.
// Returns the text to show when that failed, also when memory ran out,
// empty for success.
QString writeCsvFile(const QAbstractItemModel &model, const CellPieces &cells, const QString &path);

// "2024-05-15_work.ics_export.csv" for work.ics exported on 15 May 2024.
QString suggestedCsvName(const Date &today, const QString &calendarFile);
