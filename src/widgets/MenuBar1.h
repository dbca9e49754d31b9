#pragma once

#include <QAction>
#include <QList>
#include <QMenu>
#include <QObject>

class QMainWindow;
class QMenuBar;

// The program's menus File, Edit and Help. One object for the program's life;
// the main window shows them in its menu bar, so their shortcuts act while
// the main window is the active window and never inside a dialog. Items are
// found by name; the application binds its handlers to them.
class MenuBar1 : public QObject
{
    Q_OBJECT

public:
    static MenuBar1 *instance();

    // Gives `window` a menu bar that shows the three menus.
    QMenuBar *newMenuBar(QMainWindow *window) const;

    // The menu or item of that name, or null.
    QAction *item(const QString &name) const;
    QList<QMenu *> menus() const { return m_menus; }

private:
    MenuBar1();
    void Untitled0();
    void Untitled1();
    void Untitled2();

    QMenu *addMenu(const QString &name, const QString &text);
    QAction *addItem(const QString &menu, const QString &name, const QString &text,
                     const QString &shortcut, QAction::MenuRole role = QAction::NoRole);
    QAction *addEditItem(const QString &name, const QString &text, const QString &shortcut,
                         QKeySequence::StandardKey key);
    // The control that the Edit items act on: the focused one, or the one
    // that last had the focus in the window of the menu bar; null for none.
    QWidget *editTarget() const;

    QList<QMenu *> m_menus;
};
