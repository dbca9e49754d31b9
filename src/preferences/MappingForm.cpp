#include "MappingForm.h"

ColumnChooser ColumnChooser::fromEntry(const MatchEntry &entry, const QStringList &columns)
{
    ColumnChooser chooser;
    chooser.rows.reserve(columns.size() + 1);
    chooser.rows.append(QString());
    chooser.rows.append(columns);
    chooser.row = entry.row();
    chooser.text = entry.columnText();
    return chooser;
}

int ColumnChooser::shownRow() const
{
    return row >= 0 && row < rows.size() ? int(row) : -1;
}

void ColumnChooser::take(const ChooserView &afterFill, const ChooserView &now)
{
    if (now == afterFill)
        return;
    row = now.row;
    text = now.text;
}

MappingForm MappingForm::fromEntries(const QStringList &mapping, const QStringList &tableColumns)
{
    const auto entry = [&mapping](int index) {
        return MatchEntry::parse(mapping.value(index));
    };
    MappingForm form;
    for (size_t i = 0; i < columnEntries.size(); ++i)
        form.columns[i] = ColumnChooser::fromEntry(entry(columnEntries[i]), tableColumns);
    const MatchEntry unit = entry(MatchHoursUnit);
    form.unitColumn = ColumnChooser::fromEntry(unit, tableColumns);
    form.unit = unit.unit();
    form.implicitDecimals = usesImplicitDecimals(mapping);
    for (size_t n = 0; n < form.extraFields.size(); ++n) {
        const MatchEntry field = entry(MatchExtraField1 + int(n));
        form.extraFields[n] = {ColumnChooser::fromEntry(field, tableColumns), field.description(),
                               field.data()};
    }
    return form;
}

void MappingForm::writeTo(QStringList &mapping) const
{
    Q_ASSERT(mapping.size() >= MySQLmatchCount);
    for (size_t i = 0; i < columnEntries.size(); ++i)
        mapping[columnEntries[i]] = columns[i].entry().text();
    MatchEntry unitEntry = unitColumn.entry();
    unitEntry.setPart(2, unit);
    mapping[MatchHoursUnit] = unitEntry.text();
    mapping[MatchImplicitDecimals] = implicitDecimals ? QStringLiteral("1") : QStringLiteral("0");
    for (size_t n = 0; n < extraFields.size(); ++n) {
        const ExtraFieldForm &field = extraFields[n];
        MatchEntry fieldEntry = field.column.entry();
        fieldEntry.setPart(2, field.description.trimmed());
        fieldEntry.setPart(3, field.data.trimmed());
        mapping[MatchExtraField1 + int(n)] = fieldEntry.text();
    }
}
