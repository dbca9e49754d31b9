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

// Whether the server takes `c` after "--" for the start of a comment: a
// blank or an ASCII control character, never another space of Unicode.
bool endsDoubleDash(QChar c)
{
    return c.unicode() <= u' ' || c.unicode() == 0x7F;
}

// One past the "*/" that closes the block comment whose text begins at
// `from` (the text's end when none does). With `nesting` above 0, a "/*" in
// it opens a comment of its own first, nested up to `nesting` deep.
qsizetype blockCommentEnd(QStringView sql, qsizetype from, int nesting)
{
    qsizetype i = from;
    while (i < sql.size()) {
        const QStringView rest = sql.mid(i);
        if (nesting > 0 && rest.startsWith(u"/*"))
            i = blockCommentEnd(sql, i + 2, nesting - 1);
        else if (rest.startsWith(u"*/"))
            return i + 2;
        else
            ++i;
    }
    return sql.size();
}

// Whether the server of `dialect` runs an executable comment that names
// `version`; `mariaDbMark` for one opened by "/*M!".
bool runsVersion(unsigned long version, bool mariaDbMark, const SqlDialect &dialect)
{
    constexpr unsigned long firstMySqlOnly = 50700;
    constexpr unsigned long lastMySqlOnly = 99999;
    if (version > dialect.version)
        return false;
    return !dialect.mariaDb || mariaDbMark || version < firstMySqlOnly || version > lastMySqlOnly;
}

// A comment that opens somewhere, as the server reads it: `end` is `begin`
// when none opens there. An executable comment that the server runs ends
// after its opening (`runs`), as what it holds is code up to its "*/"; every
// other comment ends after its close.
struct Comment
{
    qsizetype end = 0;
    bool runs = false;
};

// The comment that opens at `begin` on a server of `dialect`.
Comment commentAt(QStringView sql, qsizetype begin, const SqlDialect &dialect)
{
    const QStringView rest = sql.mid(begin);
    if (rest.startsWith(u'#') ||
        (rest.startsWith(u"--") && (rest.size() == 2 || endsDoubleDash(rest[2])))) {
        const qsizetype lineEnd = sql.indexOf(u'\n', begin);
        return {lineEnd < 0 ? sql.size() : lineEnd};
    }
    if (!rest.startsWith(u"/*"))
        return {begin};
    const bool mariaDbMark = dialect.mariaDb && rest.startsWith(u"/*M!");
    const qsizetype mark = rest.startsWith(u"/*!") ? 3 : mariaDbMark ? 4 : 0;
    if (mark == 0)
        return {blockCommentEnd(sql, begin + 2, 0)};
    // Five digits name a version, and on MariaDB six; fewer are code.
    qsizetype digits = 0;
    const qsizetype mostDigits = dialect.mariaDb ? 6 : 5;
    while (digits < mostDigits && mark + digits < rest.size() && rest[mark + digits] >= u'0' &&
           rest[mark + digits] <= u'9')
        ++digits;
    if (digits < 5)
        return {begin + mark, true};
    const unsigned long version = rest.mid(mark, digits).toULong();
    if (runsVersion(version, mariaDbMark, dialect))
        return {begin + mark + digits, true};
    // A comment that the server skips may hold one comment of its own.
    return {blockCommentEnd(sql, begin + mark, 1)};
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
                             const SqlDialect &dialect)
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
            end = quotedEnd(select, i, dialect.backslashEscapes);
            if (c == u'\'' && end - i == placeholderSize + 2)
                id = placeholderAt(select, i + 1, ids);
        } else if (const Comment comment = commentAt(select, i, dialect); comment.end > i) {
            // What an executable comment that runs holds is read as code, up
            // to the "*/" that ends it.
            end = comment.end;
            keepsIntroducer = true;
            inExecutableComment = inExecutableComment || comment.runs;
        } else if (inExecutableComment && QStringView(select).mid(i).startsWith(u"*/")) {
            end = i + 2;
            keepsIntroducer = true;
            inExecutableComment = false;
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
