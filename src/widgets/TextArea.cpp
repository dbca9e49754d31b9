#include "TextArea.h"

#include "SpellChecker.h"
#include "SpellingHighlighter.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMenu>

TextArea::TextArea(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The area draws its selection with the inactive colours while it has no focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Inactive, QPalette::Base));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Inactive, QPalette::Text));
    setPalette(colours);
}

void TextArea::setSpellChecker(SpellChecker *checker)
{
    m_spelling = new SpellingHighlighter(checker, document());
}

void TextArea::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit lostFocus();
}

void TextArea::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (m_spelling) {
        // A menu asked for with the keyboard is about the word at the text cursor.
        const QTextCursor word = m_spelling->misspelledWordAt(
            event->reason() == QContextMenuEvent::Mouse ? cursorForPosition(event->pos())
                                                        : textCursor());
        if (!word.isNull())
            addSpellingEntries(menu, word);
    }
    menu->popup(event->globalPos());
}

void TextArea::addSpellingEntries(QMenu *menu, const QTextCursor &word)
{
    QAction *standard = menu->actions().value(0);
    SpellChecker *checker = m_spelling->checker();
    const QString misspelled = word.selectedText();
    const QStringList suggestions = checker->suggestions(misspelled);
    for (const QString &suggestion : suggestions) {
        auto *replace = new QAction(QString(suggestion).replace(u'&', QStringLiteral("&&")), menu);
        // Inserting over the selection removes the word in the same undo step.
        connect(replace, &QAction::triggered, this,
                [word, suggestion] { QTextCursor(word).insertText(suggestion); });
        menu->insertAction(standard, replace);
    }
    if (!suggestions.isEmpty())
        menu->insertSeparator(standard);
    auto *add = new QAction(QStringLiteral("Add to Dictionary"), menu);
    connect(add, &QAction::triggered, checker,
            [checker, misspelled] { checker->addToDictionary(misspelled); });
    menu->insertAction(standard, add);
    auto *ignore = new QAction(QStringLiteral("Ignore"), menu);
    connect(ignore, &QAction::triggered, checker,
            [checker, misspelled] { checker->ignore(misspelled); });
    menu->insertAction(standard, ignore);
    menu->insertSeparator(standard);
}
