#include "SpellChecker.h"

#include <QHash>
#include <QLocale>
#include <enchant.h>

namespace {

constexpr qsizetype maxSuggestions = 5;

// Enchant's broker with the dictionaries it has loaded, kept for the
// program's run: loading a dictionary takes a tenth of a second or more, and
// each window that checks spelling asks for one.
class Dictionaries
{
public:
    Dictionaries() : m_broker(enchant_broker_init()) {}
    ~Dictionaries()
    {
        for (EnchantDict *dictionary : std::as_const(m_loaded)) {
            if (dictionary)
                enchant_broker_free_dict(m_broker, dictionary);
        }
        enchant_broker_free(m_broker);
    }
    Dictionaries(const Dictionaries &) = delete;
    Dictionaries &operator=(const Dictionaries &) = delete;

    // The dictionary of `tag`, or of its language alone; null when Enchant
    // has neither.
    EnchantDict *find(const QByteArray &tag)
    {
        auto found = m_loaded.constFind(tag);
        if (found == m_loaded.cend())
            found = m_loaded.insert(tag, enchant_broker_request_dict(m_broker, tag.constData()));
        return *found;
    }

private:
    EnchantBroker *m_broker;
    QHash<QByteArray, EnchantDict *> m_loaded;
};

Dictionaries &dictionaries()
{
    static Dictionaries shared;
    return shared;
}

bool isQuote(QChar c)
{
    return c == u'\'' || c == u'"' || c == u'`';
}

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019';
}

bool isLetter(QChar c)
{
    return c.isLetter() || c.isMark();
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

} // namespace

SpellChecker::LineWords SpellChecker::words(QStringView line, QChar openQuote)
{
    LineWords found{{}, openQuote};
    const qsizetype size = line.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = line[i];
        if (!found.openQuote.isNull()) {
            if (c == found.openQuote)
                found.openQuote = QChar();
            ++i;
        } else if (isWordCharacter(c)) {
            const qsizetype start = i;
            bool name = false;
            for (; i < size; ++i) {
                const QChar d = line[i];
                const bool inner = isApostrophe(d) && isLetter(line[i - 1]) && i + 1 < size &&
                                   isLetter(line[i + 1]);
                if (!inner && !isWordCharacter(d))
                    break;
                name = name || d.isNumber() || d == u'_';
            }
            if (!name)
                found.words.append({start, i - start});
        } else {
            if (isQuote(c))
                found.openQuote = c;
            ++i;
        }
    }
    return found;
}

SpellChecker::SpellChecker(const QLocale &locale, QObject *parent) : QObject(parent)
{
    // The C locale names no language.
    if (locale.language() != QLocale::C)
        m_dictionary = dictionaries().find(locale.name().toUtf8());
    if (!m_dictionary)
        m_dictionary = dictionaries().find(QByteArrayLiteral("en_US"));
}

QString SpellChecker::language() const
{
    QString tag;
    if (m_dictionary) {
        enchant_dict_describe(
            m_dictionary,
            [](const char *language, const char *, const char *, const char *, void *into) {
                *static_cast<QString *>(into) = QString::fromUtf8(language);
            },
            &tag);
    }
    return tag;
}

bool SpellChecker::isMisspelled(const QString &word) const
{
    if (!m_dictionary || m_ignored.contains(word))
        return false;
    const QByteArray utf8 = word.toUtf8();
    // A negative answer is Enchant's failure, not a misspelling.
    return enchant_dict_check(m_dictionary, utf8.constData(), utf8.size()) > 0;
}

QStringList SpellChecker::suggestions(const QString &word) const
{
    QStringList found;
    if (!m_dictionary)
        return found;
    const QByteArray utf8 = word.toUtf8();
    size_t count = 0;
    char **list = enchant_dict_suggest(m_dictionary, utf8.constData(), utf8.size(), &count);
    for (size_t i = 0; i < count && found.size() < maxSuggestions; ++i)
        found.append(QString::fromUtf8(list[i]));
    if (list)
        enchant_dict_free_string_list(m_dictionary, list);
    return found;
}

void SpellChecker::addToDictionary(const QString &word)
{
    if (!m_dictionary)
        return;
    const QByteArray utf8 = word.toUtf8();
    enchant_dict_add(m_dictionary, utf8.constData(), utf8.size());
    emit wordsAccepted();
}

void SpellChecker::ignore(const QString &word)
{
    m_ignored.insert(word);
    emit wordsAccepted();
}
