#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Indexes of the mapping entries (AppState::MySQLmatch). Entries 0 to 10 map
// the EventColumn of the same index; entries 12, 13 and 18 to 20 have no role
// and are kept as stored.
enum MatchIndex : int
{
    MatchHoursUnit = 11,
    MatchImplicitDecimals = 14,
    MatchExtraField1 = 15,
    MatchExtraField2 = 16,
    MatchExtraField3 = 17,
};
constexpr int MySQLmatchCount = 21;

// One mapping entry: parts joined by ":". Part 0 is the chooser row, 1 the
// column text, 2 the hours unit (entry 11) or the field's description (extra
// fields), 3 the field's static value or select, 4 the value chosen for an
// extra field before an export.
//
// Inside a part ":" is written "\:" and "\" is written "\\", so that a select
// such as date_format(d, '%H:%i') stays whole; any other "\" reads as itself.
// Parts without ":" or "\" give exactly the plain ":"-joined form.
class MatchEntry
{
public:
    MatchEntry() = default;
    explicit MatchEntry(QStringList parts) : m_parts(std::move(parts)) {}

    static MatchEntry parse(QStringView text);
    QString text() const;

    // A chooser's entry as the preferences window writes it: "row:text".
    static MatchEntry chooser(qint64 row, const QString &columnText);

    const QStringList &parts() const { return m_parts; }
    // Empty for a part that the entry does not have.
    QString part(qsizetype index) const { return m_parts.value(index); }
    // Appends empty parts as needed; every other part stays.
    void setPart(qsizetype index, const QString &value);

    // Part 0 read as a number and cut toward zero: 0 the empty row, -1 a typed name.
    qint64 row() const;
    QString columnText() const { return part(1); }
    // The table column's name: the column text up to its first blank, trimmed.
    QString columnName() const;
    QString unit() const { return part(2); }
    QString description() const { return part(2); }
    QString data() const { return part(3); }
    QString chosenValue() const { return part(4); }

    // Whether a column or unit entry sends its value: part 0 read as a number
    // is greater than 0.
    bool isMapped() const;
    // Whether an extra field sends its chosen value: part 4 exists and is not empty.
    bool hasChosenValue() const { return !chosenValue().isEmpty(); }
    // Extra fields: part 4 replaced, with empty parts added up to it and
    // every later part kept.
    void setChosenValue(const QString &value) { setPart(4, value); }

    // Whether a stored extra field has no table column: it begins with "-1::"
    // or "0::", the empty row or a typed name with no text.
    static bool hasNoColumn(QStringView text);

private:
    QStringList m_parts;
};

// The repairs after reading stored entries: "0:" appended up to 21 entries,
// entry 11 "0:" becomes "H::", and extra fields not ending in "::" get "::"
// (a lone "\" at their end doubled first, so that it keeps its meaning), so
// that every reader finds the parts it takes by position.
void applyMatchStartValues(QStringList &mapping);

// Whether entry 14 switches the hours to hundredths: it reads as the number 1.
bool usesImplicitDecimals(const QStringList &mapping);
