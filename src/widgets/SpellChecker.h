#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QStringView>

class QLocale;
struct str_enchant_dict;

// Spelling through Enchant, the desktop's spelling library, which reads the
// user's own dictionaries and personal word list. The dictionary is that of
// the locale's language, or English when there is none for it; without any
// dictionary no word counts as misspelled.
//
// Words are runs of letters; an apostrophe between two letters belongs to the
// word. Runs with digits or underscores, and everything inside quotes (', "
// or `), are names and values rather than prose, and are never checked.
class SpellChecker : public QObject
{
    Q_OBJECT

public:
    // A word of a line: its first character's position and its length.
    struct Word
    {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    // The words of a line that are checked, and the quote still open at its
    // end (null when none), with which the next line begins.
    struct LineWords
    {
        QList<Word> words;
        QChar openQuote;
    };
    static LineWords words(QStringView line, QChar openQuote = {});

    explicit SpellChecker(const QLocale &locale, QObject *parent = nullptr);

    bool hasDictionary() const { return m_dictionary != nullptr; }
    // The dictionary's language tag, such as "de_DE"; empty without one.
    QString language() const;

    // Whether `word` is neither in the dictionaries nor ignored.
    bool isMisspelled(const QString &word) const;
    // At most five, the likeliest first.
    QStringList suggestions(const QString &word) const;
    // Adds `word` to the personal word list, for every program that uses it.
    void addToDictionary(const QString &word);
    // Accepts `word` for as long as this checker lives.
    void ignore(const QString &word);

Q_SIGNALS:
    // Words found misspelled before may be accepted now.
    void wordsAccepted();

private:
    str_enchant_dict *m_dictionary = nullptr;
    QSet<QString> m_ignored;
};
