/*
 * Reads and writes the ":"-joined mapping entries with their "\" escapes, and repairs stored
 * mappings so that every entry has the parts its readers take by position. parse and text undo
 * each other for any parts: text escapes every ":" and "\", and parse undoes exactly those two
 * escapes.
 */
#include "MatchEntry.h"

#include "Numbers.h"

MatchEntry MatchEntry::parse(QStringView text)
{
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only "\:" and "\\" are escapes: "a\b" keeps its "\", and "d\:x" gives the single part
        // "d:x".
        if (c == u'\\' && i + 1 < text.size() && (text[i + 1] == u':' || text[i + 1] == u'\\'))
            part += text[++i];
        else if (c == u':')
            parts.append(std::exchange(part, QString()));
        else
            part += c;
    }
    parts.append(part);
    return MatchEntry(std::move(parts));
}

QString MatchEntry::text() const
{
    QString joined;
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        if (i > 0)
            joined += u':';
        for (const QChar c : m_parts[i]) {
            if (c == u':' || c == u'\\')
                joined += u'\\';
            joined += c;
        }
    }
    return joined;
}

MatchEntry MatchEntry::chooser(qint64 row, const QString &columnText)
{
    return MatchEntry({QString::number(row), columnText});
}

void MatchEntry::setPart(qsizetype index, const QString &value)
{
    while (m_parts.size() <= index)
        m_parts.append(QString());
    m_parts[index] = value;
}

qint64 MatchEntry::row() const
{
    return leadingInteger(part(0));
}

QString MatchEntry::columnName() const
{
    const QString text = columnText();
    const qsizetype blank = text.indexOf(u' ');
    return (blank < 0 ? text : text.left(blank)).trimmed();
}

bool MatchEntry::isMapped() const
{
    // Unlike row(), the fraction counts here: "0.5" is mapped though row() gives 0.
    return leadingNumber(part(0)) > 0;
}

bool MatchEntry::hasNoColumn(QStringView text)
{
    return text.startsWith(u"-1::") || text.startsWith(u"0::");
}

namespace {

// Whether `text` ends in a "\" that reads as itself: a ":" after it would
// make the two an escaped ":".
bool endsInLoneBackslash(QStringView text)
{
    qsizetype run = 0;
    while (run < text.size() && text[text.size() - 1 - run] == u'\\')
        ++run;
    // An even run is pairs of escaped "\", and an odd run leaves one "\" that reads as itself:
    // "desc\" ends in a lone one, "desc\\" does not.
    return run % 2 == 1;
}

} // namespace

void applyMatchStartValues(QStringList &mapping)
{
    // Padding comes first, so that entry 11 and the extra fields always exist below.
    while (mapping.size() < MySQLmatchCount)
        mapping.append(QStringLiteral("0:"));
    if (mapping[MatchHoursUnit] == QStringLiteral("0:"))
        mapping[MatchHoursUnit] = QStringLiteral("H::");
    for (int i = MatchExtraField1; i <= MatchExtraField3; ++i) {
        if (mapping[i].endsWith(QStringLiteral("::")))
            continue;
        // Doubled, the last part's "\" keeps its meaning.
        if (endsInLoneBackslash(mapping[i]))
            mapping[i] += u'\\';
        // For example "2:col:desc\" becomes "2:col:desc\\::", which parses to "2", "col", "desc\",
        // "" and "", so part 4 exists.
        mapping[i] += QStringLiteral("::");
    }
}

bool usesImplicitDecimals(const QStringList &mapping)
{
    // A missing entry reads as 0, while "1", "1.0" and "1x" all switch it on.
    return leadingNumber(mapping.value(MatchImplicitDecimals)) == 1;
}
