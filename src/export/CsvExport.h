#pragma once

#include "Date.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

class QAbstractItemModel;
class QIODevice;

// Writes CSV lines to a device: every field in double quotes and followed by
// ";", a double quote inside a field doubled, each line ended by a line feed,
// UTF-8 without a byte-order mark. Each line goes to the device once it is
// complete.
class CsvWriter
{
public:
    explicit CsvWriter(QIODevice &device) : m_device(device) {}

    void addField(QStringView text);
    // Writes the line; false when the device refused it.
    bool endLine();

private:
    QIODevice &m_device;
    QByteArray m_line;
};

// Writes the model's column headings, then each of its rows in order, the
// texts as displayed. Returns the device's error text when writing failed,
// otherwise the empty text.
QString writeCsv(const QAbstractItemModel &model, QIODevice &device);

// "2024-05-15_work.ics_export.csv" for work.ics exported on 15 May 2024.
QString suggestedCsvName(const Date &today, const QString &calendarFile);
