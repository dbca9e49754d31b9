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
// a quote after a backslash where the server takes a backslash for an escape
// (never in an identifier), as the server reads them.
qsizetype quotedEnd(QStringView sql, qsizetype begin, bool backslashEscapes)
{
    const QChar quote = sql[begin];
    qsizetype i = begin + 1;
    while (i < sql.size()) {
        if (sql[i] == u'\\' && backslashEscapes && quote != u'`') {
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

// The end of the opening of an executable comment at `begin` ("/*!" or
// "/*M!" and the version it may name), or `begin` when none opens there. The
// server runs what such a comment holds as part of the statement.
qsizetype executableOpeningEnd(QStringView sql, qsizetype begin)
{
    const QStringView rest = sql.mid(begin);
    qsizetype end = rest.startsWith(u"/*!") ? 3 : rest.startsWith(u"/*M!") ? 4 : 0;
    if (end == 0)
        return begin;
    // Five digits name a MySQL version, six a MariaDB one.
    for (int digits = 0; digits < 6 && end < rest.size() && rest[end] >= u'0' && rest[end] <= u'9';
         ++digits)
        ++end;
    return begin + end;
}

// Whether `c` may stand in a name written without back-ticks.
bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

// The end of the name or number that begins at `begin`.
qsizetype wordEnd(QStringView sql, qsizetype begin)
{
    qsizetype i = begin;
    while (i < sql.size() && isNameCharacter(sql[i]))
        ++i;
    return i;
}

// Whether `word` introduces the quoted text after it with its character set:
// "_utf8mb4" also across blanks and comments, "N" only right before it.
bool isIntroducer(QStringView word, QStringView after)
{
    if (word.size() > 1 && word.startsWith(u'_'))
        return true;
    return (word == u"N" || word == u"n") && after.startsWith(u'\'');
}

} // namespace

BoundSelect bindPlaceholders(const QString &select, const PlaceholderIds &ids,
                             bool backslashEscapes)
{
    BoundSelect bound;
    bound.sql.reserve(select.size());
    // Where in bound.sql the introducer before the next token stands, and its
    // size; none when its size is 0.
    qsizetype introducerAt = 0;
    qsizetype introducerSize = 0;
    bool inExecutableComment = false;
    qsizetype i = 0;
    while (i < select.size()) {
        const QChar c = select[i];
        const std::optional<QString> *id = nullptr;
        qsizetype end = i + 1;
        // Blanks and comments keep an introducer for the token after them.
        bool keepsIntroducer = false;
        if (c == u'\'' || c == u'"' || c == u'`') {
            end = quotedEnd(select, i, backslashEscapes);
            if (c == u'\'' && end - i == placeholderSize + 2)
                id = placeholderAt(select, i + 1, ids);
        } else if (const qsizetype opening = executableOpeningEnd(select, i); opening > i) {
            // What the comment holds is read as code, up to the "*/" that ends it.
            end = opening;
            keepsIntroducer = true;
            inExecutableComment = true;
        } else if (inExecutableComment && QStringView(select).mid(i).startsWith(u"*/")) {
            end = i + 2;
            keepsIntroducer = true;
            inExecutableComment = false;
        } else if (const qsizetype comment = commentEnd(select, i); comment > i) {
            end = comment;
            keepsIntroducer = true;
        } else if (c.isSpace()) {
            keepsIntroducer = true;
        } else if (isNameCharacter(c)) {
            end = wordEnd(select, i);
            if (isIntroducer(QStringView(select).mid(i, end - i), QStringView(select).mid(end))) {
                introducerAt = bound.sql.size();
                introducerSize = end - i;
                keepsIntroducer = true;
            }
        } else if ((id = placeholderAt(select, i, ids))) {
            end = i + placeholderSize;
        }
        if (id && id->has_value()) {
            // The introducer goes with the quotes: the value is bound as it is.
            if (c == u'\'' && introducerSize > 0)
                bound.sql.remove(introducerAt, introducerSize);
            bound.sql += u'?';
            bound.values.append(**id);
        } else {
            bound.sql += QStringView(select).mid(i, end - i);
        }
        if (!keepsIntroducer)
            introducerSize = 0;
        i = end;
    }
    return bound;
}
