#pragma once

#include "TextArea.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <memory>

// Reading the spelling marks of a text area and using its context menu as
// the user does.
namespace SpellingDriver {

// The words that `area` underlines red and wavy, each as "word@position".
inline QStringList underlined(const TextArea *area)
{
    QStringList found;
    for (QTextBlock block = area->document()->begin(); block.isValid(); block = block.next()) {
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline &&
                range.format.underlineColor() == QColor(Qt::red))
                found << QStringLiteral("%1@%2").arg(
                    block.text().mid(range.start, range.length),
                    QString::number(block.position() + range.start));
        }
    }
    return found;
}

// Opens the context menu of `area` at the text position `position`: with a
// right click there, or with the keyboard's menu key after moving the text
// cursor there. Null when no menu opens.
inline QMenu *openMenu(TextArea *area, int position, bool keyboard = false)
{
    QTextCursor at(area->document());
    at.setPosition(position);
    if (keyboard) {
        area->setTextCursor(at);
        // Where the window puts a menu that the keyboard asks for.
        const QPoint point = area->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, point, area->mapToGlobal(point));
        QApplication::sendEvent(area, &menuKey);
    } else {
        const QPoint point = area->viewport()->mapTo(area->window(), area->cursorRect(at).center());
        QTest::mouseClick(area->window()->windowHandle(), Qt::RightButton, {}, point);
    }
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    return menu && QTest::qWaitForWindowExposed(menu) ? menu : nullptr;
}

// The entries of `menu`, a separator as "-".
inline QStringList entries(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The entries of the context menu that `area` has without spelling.
inline QStringList standardEntries(TextArea *area)
{
    const std::unique_ptr<QMenu> standard(area->createStandardContextMenu());
    return entries(standard.get());
}

// Chooses the entry `text` of `menu` with the Return key.
inline void choose(QMenu *menu, const QString &text)
{
    if (!menu)
        QFAIL("no context menu opened");
    for (QAction *action : menu->actions()) {
        if (action->text() == text) {
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no entry %1 in %2").arg(text, entries(menu).join(u'|'))));
}

} // namespace SpellingDriver
