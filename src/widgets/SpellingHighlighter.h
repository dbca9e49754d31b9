#pragma once

#include <QSyntaxHighlighter>

class SpellChecker;

// Underlines the misspelled words of a document with the red wavy line of
// desktop spell checkers, as the text changes and again whenever the checker
// accepts words. A quote left open at a line's end goes on into the next line.
class SpellingHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    // `checker` outlives the document.
    SpellingHighlighter(SpellChecker *checker, QTextDocument *document);

    SpellChecker *checker() const { return m_checker; }
    // A cursor that selects the misspelled word at `position` (touching
    // either end counts), or a null cursor when there is none.
    QTextCursor misspelledWordAt(const QTextCursor &position) const;

protected:
    void highlightBlock(const QString &text) override;

private:
    SpellChecker *m_checker;
};
