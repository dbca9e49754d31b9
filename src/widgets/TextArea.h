#pragma once

#include <QPlainTextEdit>

class QMenu;
class SpellChecker;
class SpellingHighlighter;

// A multi-line text area: lines wrap and scroll vertically, the tab key moves
// the focus, and the selection shows only while the area has the focus.
// `lostFocus` reports that the focus moved to another control of the window;
// the window's deactivation and the area's context menu do not count.
class TextArea : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TextArea(QWidget *parent = nullptr);

    // Underlines the words that `checker`, which outlives the area, finds
    // misspelled, and offers its suggestions in the context menu of such a
    // word. A checker without a dictionary finds none, so nothing changes.
    void setSpellChecker(SpellChecker *checker);

Q_SIGNALS:
    void lostFocus();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The suggestions for the misspelled word that `word` selects, "Add to
    // Dictionary" and "Ignore", above the standard entries of `menu`.
    void addSpellingEntries(QMenu *menu, const QTextCursor &word);

    SpellingHighlighter *m_spelling = nullptr;
};
