#include "MenuBar1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>

MenuBar1 *MenuBar1::instance()
{
    // Kept for the life of the program: its menus and items are never deleted.
    static MenuBar1 *menuBar = new MenuBar1;
    return menuBar;
}

MenuBar1::MenuBar1()
{
    Untitled0();
    Untitled1();
    Untitled2();
}

QMenuBar *MenuBar1::newMenuBar(QMainWindow *window) const
{
    auto *bar = new QMenuBar(window);
    for (QMenu *menu : m_menus)
        bar->addMenu(menu);
    window->setMenuBar(bar);
    return bar;
}

QAction *MenuBar1::item(const QString &name) const
{
    for (QMenu *menu : m_menus) {
        if (menu->menuAction()->objectName() == name)
            return menu->menuAction();
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions) {
            if (action->objectName() == name)
                return action;
        }
    }
    return nullptr;
}

void MenuBar1::Untitled0()
{
    addMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    addItem(QStringLiteral("FileMenu"), QStringLiteral("FileOpen"), QStringLiteral("Open..."),
            QStringLiteral("Ctrl+O"));
    addItem(QStringLiteral("FileMenu"), QStringLiteral("FileClose"), QStringLiteral("Close"),
            QStringLiteral("Ctrl+W"));
    addItem(QStringLiteral("FileMenu"), QStringLiteral("UntitledSeparator"), QStringLiteral("-"),
            QString());
    QAction *quit = addItem(QStringLiteral("FileMenu"), QStringLiteral("FileQuit"),
                            QStringLiteral("&Quit"), QStringLiteral("Ctrl+Q"), QAction::QuitRole);
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void MenuBar1::Untitled1()
{
    addMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    addEditItem(QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QStringLiteral("Ctrl+Z"),
                QKeySequence::Undo);
    addItem(QStringLiteral("EditMenu"), QStringLiteral("UntitledMenu1"), QStringLiteral("-"),
            QString());
    addEditItem(QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QStringLiteral("Ctrl+X"),
                QKeySequence::Cut);
    addEditItem(QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QStringLiteral("Ctrl+C"),
                QKeySequence::Copy);
    addEditItem(QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QStringLiteral("Ctrl+V"),
                QKeySequence::Paste);
    addEditItem(QStringLiteral("EditClear"), QStringLiteral("&Delete"), QString(),
                QKeySequence::Delete);
    addItem(QStringLiteral("EditMenu"), QStringLiteral("UntitledMenu0"), QStringLiteral("-"),
            QString());
    addEditItem(QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"),
                QStringLiteral("Ctrl+A"), QKeySequence::SelectAll);
    addItem(QStringLiteral("EditMenu"), QStringLiteral("Preferences"),
            QStringLiteral("Preferences..."), QStringLiteral("Ctrl+,"), QAction::PreferencesRole);
}

void MenuBar1::Untitled2()
{
    addMenu(QStringLiteral("HelpMenu"), QStringLiteral("Help"));
    addItem(QStringLiteral("HelpMenu"), QStringLiteral("HelpAboutOrvanel"),
            QStringLiteral("About Orvanel..."), QString(), QAction::AboutRole);
}

QMenu *MenuBar1::addMenu(const QString &name, const QString &text)
{
    auto *menu = new QMenu(text);
    menu->menuAction()->setObjectName(name);
    m_menus.append(menu);
    return menu;
}

QAction *MenuBar1::addItem(const QString &menu, const QString &name, const QString &text,
                           const QString &shortcut, QAction::MenuRole role)
{
    // A separator keeps no text: some styles would draw it as a section title.
    const bool separator = text == u'-';
    auto *action = new QAction(separator ? QString() : text, this);
    action->setObjectName(name);
    action->setSeparator(separator);
    action->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
    action->setMenuRole(role);
    item(menu)->menu()->addAction(action);
    return action;
}

QAction *MenuBar1::addEditItem(const QString &name, const QString &text, const QString &shortcut,
                               QKeySequence::StandardKey key)
{
    QAction *action = addItem(QStringLiteral("EditMenu"), name, text, shortcut);
    // The Edit items act on the focused control as its own keys would: a key
    // that the control has no use for goes on to the controls that hold it,
    // up to its window.
    connect(action, &QAction::triggered, this, [this, key] {
        QWidget *control = editTarget();
        const QKeySequence sequence(key);
        if (!control || sequence.isEmpty())
            return;
        const QKeyCombination combination = sequence[0];
        QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
        // Straight to each control: through the application, the key would
        // come back to this item as its shortcut.
        for (; control; control = control->isWindow() ? nullptr : control->parentWidget()) {
            press.accept();
            static_cast<QObject *>(control)->event(&press);
            if (press.isAccepted())
                break;
        }
    });
    return action;
}

QWidget *MenuBar1::editTarget() const
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window()->windowType() != Qt::Popup)
        return focus;
    // The menu that the item was chosen from, or none: Qt loses track of the
    // active window when a pop-up closes after the focus has moved on (as a
    // dialog's completer may). The keys still go to the control that last
    // had the focus in the window that has the keyboard.
    const auto lastFocus = [](QWidget *window) {
        return window->focusWidget() ? window->focusWidget() : window;
    };
    QList<QWidget *> shown;
    const QList<QObject *> holders = item(QStringLiteral("EditMenu"))->associatedObjects();
    for (QObject *holder : holders) {
        auto *bar = qobject_cast<QMenuBar *>(holder);
        QWidget *window = bar ? bar->window() : nullptr;
        if (!window || !window->isVisible())
            continue;
        if (window->windowHandle() == QGuiApplication::focusWindow())
            return lastFocus(window);
        shown.append(window);
    }
    return shown.size() == 1 ? lastFocus(shown.front()) : nullptr;
}
