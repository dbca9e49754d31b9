#include "CsvExport.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QIODevice>

void CsvWriter::addField(QStringView text)
{
    m_line += '"';
    if (text.contains(u'"'))
        m_line += text.toString().replace(u'"', QStringLiteral("\"\"")).toUtf8();
    else
        m_line += text.toUtf8();
    m_line += "\";";
}

bool CsvWriter::endLine()
{
    m_line += '\n';
    const bool written = m_device.write(m_line) == m_line.size();
    m_line.clear();
    return written;
}

QString writeCsv(const QAbstractItemModel &model, QIODevice &device)
{
    CsvWriter writer(device);
    const int columns = model.columnCount();
    for (int c = 0; c < columns; ++c)
        writer.addField(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    if (!writer.endLine())
        return device.errorString();

    const int rows = model.rowCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            writer.addField(model.data(model.index(r, c), Qt::DisplayRole).toString());
        if (!writer.endLine())
            return device.errorString();
    }
    return {};
}

QString suggestedCsvName(const Date &today, const QString &calendarFile)
{
    return today.sqlDate() + u'_' + QFileInfo(calendarFile).fileName() +
           QStringLiteral("_export.csv");
}
