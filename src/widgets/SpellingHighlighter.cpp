#include "SpellingHighlighter.h"

#include "SpellChecker.h"

#include <QTextCursor>

namespace {

// A block's state is the quote open at its end, or -1 for none.
int stateOf(QChar openQuote)
{
    return openQuote.isNull() ? -1 : openQuote.unicode();
}

QChar quoteOf(int state)
{
    return state > 0 ? QChar(char16_t(state)) : QChar();
}

} // namespace

SpellingHighlighter::SpellingHighlighter(SpellChecker *checker, QTextDocument *document)
    : QSyntaxHighlighter(document), m_checker(checker)
{
    connect(checker, &SpellChecker::wordsAccepted, this, &QSyntaxHighlighter::rehighlight);
}

QTextCursor SpellingHighlighter::misspelledWordAt(const QTextCursor &position) const
{
    const QTextBlock block = position.block();
    const QString text = block.text();
    const int offset = position.positionInBlock();
    const QChar openQuote = quoteOf(block.previous().userState());
    for (const SpellChecker::Word &word : SpellChecker::words(text, openQuote).words) {
        if (offset < word.start || offset > word.start + word.length)
            continue;
        if (!m_checker->isMisspelled(text.mid(word.start, word.length)))
            break;
        QTextCursor selection(block);
        selection.setPosition(block.position() + int(word.start));
        selection.setPosition(block.position() + int(word.start + word.length),
                              QTextCursor::KeepAnchor);
        return selection;
    }
    return {};
}

void SpellingHighlighter::highlightBlock(const QString &text)
{
    QTextCharFormat misspelled;
    misspelled.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    misspelled.setUnderlineColor(Qt::red);
    const SpellChecker::LineWords line = SpellChecker::words(text, quoteOf(previousBlockState()));
    for (const SpellChecker::Word &word : line.words) {
        if (m_checker->isMisspelled(text.mid(word.start, word.length)))
            setFormat(int(word.start), int(word.length), misspelled);
    }
    setCurrentBlockState(stateOf(line.openQuote));
}
