#include "SelectPlaceholders.h"

namespace {

constexpr qsizetype placeholderSize = 4; // "%F1%"

// The id that the placeholder at `at` stands for, or null when none starts there.
const std::optional<QString> *placeholderAt(QStringView sql, qsizetype at,
                                            const PlaceholderIds &ids)
{
    const QStringView text = sql.mid(at, placeholderSize);
    if (text == u"%F1%")
        return &ids.f1;
    if (text == u"%F2%")
        return &ids.f2;
    return nullptr;
}

// One past the closing quote of the quoted text that opens at `begin` (the
// text's end when it is not closed). A doubled quote stays inside, and so does
// a quote after a backslash except in an identifier, as the server reads them.
qsizetype quotedEnd(QStringView sql, qsizetype begin)
{
    const QChar quote = sql[begin];
    qsizetype i = begin + 1;
    while (i < sql.size()) {
        if (sql[i] == u'\\' && quote != u'`') {
            i += 2;
        } else if (sql[i] != quote) {
            ++i;
        } else if (i + 1 < sql.size() && sql[i + 1] == quote) {
            i += 2;
        } else {
            return i + 1;
        }
    }
    return sql.size();
}

// The end of the comment that opens at `begin`, or `begin` when none does.
qsizetype commentEnd(QStringView sql, qsizetype begin)
{
    const QStringView rest = sql.mid(begin);
    if (rest.startsWith(u'#') ||
        (rest.startsWith(u"--") && (rest.size() == 2 || rest[2].isSpace()))) {
        const qsizetype lineEnd = sql.indexOf(u'\n', begin);
        return lineEnd < 0 ? sql.size() : lineEnd;
    }
    if (rest.startsWith(u"/*")) {
        const qsizetype close = sql.indexOf(u"*/", begin + 2);
        return close < 0 ? sql.size() : close + 2;
    }
    return begin;
}

} // namespace

BoundSelect bindPlaceholders(const QString &select, const PlaceholderIds &ids)
{
    BoundSelect bound;
    bound.sql.reserve(select.size());
    qsizetype i = 0;
    while (i < select.size()) {
        const QChar c = select[i];
        const std::optional<QString> *id = nullptr;
        qsizetype end = i + 1;
        if (c == u'\'' || c == u'"' || c == u'`') {
            end = quotedEnd(select, i);
            if (c == u'\'' && end - i == placeholderSize + 2)
                id = placeholderAt(select, i + 1, ids);
        } else if (const qsizetype comment = commentEnd(select, i); comment > i) {
            end = comment;
        } else if ((id = placeholderAt(select, i, ids))) {
            end = i + placeholderSize;
        }
        if (id && id->has_value()) {
            bound.sql += u'?';
            bound.values.append(**id);
        } else {
            bound.sql += QStringView(select).mid(i, end - i);
        }
        i = end;
    }
    return bound;
}
