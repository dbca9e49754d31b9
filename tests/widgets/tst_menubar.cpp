/*
 * Checks the single shared MenuBar1 object that builds the application's menus. Each row of
 * items_data is tagged with an item's object name, so items() looks the item up by its tag and
 * checks its menu, text, shortcut and role. menuOrder pins the order of the menus and of the Edit
 * items. sameMenusInEveryMainWindow checks that each main window gets its own QMenuBar holding the
 * same menu actions. The last test triggers the Edit items on a focused line edit and then undoes
 * the change.
 */
#include "AppTestMain.h"
#include "MenuBar1.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>

// The menu bar: its menus, items, shortcuts and roles, the same in every main
// window that shows it, and the Edit items acting on the focused control.
class TestMenuBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void items_data();
    void items();
    void menuOrder();
    void sameMenusInEveryMainWindow();
    void editItemsActOnTheFocusedField_data();
    void editItemsActOnTheFocusedField();
};

// Row tags are item object names, because items() fetches each item by QTest::currentDataTag(). A
// text of "-" marks a separator, and an empty shortcut means the item must have none. The role
// column is an int so rows can mix NoRole with QAction role values.
void TestMenuBar::items_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<int>("role");

    const int none = QAction::NoRole;
    QTest::newRow("FileOpen") << "FileMenu"
                              << "Open..."
                              << "Ctrl+O" << none;
    QTest::newRow("FileClose") << "FileMenu"
                               << "Close"
                               << "Ctrl+W" << none;
    QTest::newRow("UntitledSeparator") << "FileMenu"
                                       << "-"
                                       << "" << none;
    QTest::newRow("FileQuit") << "FileMenu"
                              << "&Quit"
                              << "Ctrl+Q" << int(QAction::QuitRole);
    QTest::newRow("EditUndo") << "EditMenu"
                              << "&Undo"
                              << "Ctrl+Z" << none;
    QTest::newRow("UntitledMenu1") << "EditMenu"
                                   << "-"
                                   << "" << none;
    QTest::newRow("EditCut") << "EditMenu"
                             << "Cu&t"
                             << "Ctrl+X" << none;
    QTest::newRow("EditCopy") << "EditMenu"
                              << "&Copy"
                              << "Ctrl+C" << none;
    QTest::newRow("EditPaste") << "EditMenu"
                               << "&Paste"
                               << "Ctrl+V" << none;
    // Delete has no shortcut. An empty string parses to an empty QKeySequence, so items() requires
    // none.
    QTest::newRow("EditClear") << "EditMenu"
                               << "&Delete"
                               << "" << none;
    QTest::newRow("UntitledMenu0") << "EditMenu"
                                   << "-"
                                   << "" << none;
    QTest::newRow("EditSelectAll") << "EditMenu"
                                   << "Select &All"
                                   << "Ctrl+A" << none;
    QTest::newRow("Preferences") << "EditMenu"
                                 << "Preferences..."
                                 << "Ctrl+," << int(QAction::PreferencesRole);
    QTest::newRow("HelpAboutOrvanel") << "HelpMenu"
                                      << "About Orvanel..."
                                      << "" << int(QAction::AboutRole);
}

void TestMenuBar::items()
{
    QFETCH(QString, menu);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(int, role);
    const QString name = QString::fromUtf8(QTest::currentDataTag());
    QAction *item = MenuBar1::instance()->item(name);
    QVERIFY(item);
    // item(menu) returns the menu's own action, such as "FileMenu", and its menu() lists the
    // items. This proves the item sits in the named menu rather than merely existing.
    QVERIFY(MenuBar1::instance()->item(menu)->menu()->actions().contains(item));
    // The whole text is compared with a single '-', so only an item whose text is exactly "-" is
    // expected to be a separator.
    QCOMPARE(item->isSeparator(), text == u'-');
    // A separator with a text is drawn as a titled section by some styles.
    QCOMPARE(item->text(), item->isSeparator() ? QString() : text);
    // PortableText parses "Ctrl+," and the other strings the same way on every platform.
    QCOMPARE(item->shortcut(), QKeySequence(shortcut, QKeySequence::PortableText));
    QCOMPARE(int(item->menuRole()), role);
    QVERIFY(item->isEnabled());
    QVERIFY(item->isVisible());
}

// Each menu is rendered as objectName=title, for example "FileMenu=&File". This checks the
// mnemonics too: Help has no ampersand.
void TestMenuBar::menuOrder()
{
    QStringList menus;
    for (QMenu *menu : MenuBar1::instance()->menus())
        menus << menu->menuAction()->objectName() + u'=' + menu->title();
    QCOMPARE(menus, (QStringList{QStringLiteral("FileMenu=&File"), QStringLiteral("EditMenu=&Edit"),
                                 QStringLiteral("HelpMenu=Help")}));
    QStringList edit;
    // Separators are listed by their object names, so this also fixes where the two separators
    // fall among the Edit items.
    for (QAction *item : MenuBar1::instance()->item(QStringLiteral("EditMenu"))->menu()->actions())
        edit << item->objectName();
    QCOMPARE(edit.join(u' '), QStringLiteral("EditUndo UntitledMenu1 EditCut EditCopy EditPaste "
                                             "EditClear UntitledMenu0 EditSelectAll Preferences"));
    // The top-level menus carry no shortcut of their own; only their title mnemonics reach them.
    for (QMenu *menu : MenuBar1::instance()->menus())
        QVERIFY(menu->menuAction()->shortcut().isEmpty());
    // An unknown name must give a null pointer, which items() relies on through QVERIFY(item).
    QVERIFY(!MenuBar1::instance()->item(QStringLiteral("NoSuchItem")));
}

// Two windows each get a distinct QMenuBar from newMenuBar, which also installs it, since
// menuBar() returns it. Comparing pointer lists shows both bars hold the very same menu actions,
// in the order of menus().
void TestMenuBar::sameMenusInEveryMainWindow()
{
    QCOMPARE(MenuBar1::instance(), MenuBar1::instance());
    QMainWindow first;
    QMainWindow second;
    QMenuBar *a = MenuBar1::instance()->newMenuBar(&first);
    QMenuBar *b = MenuBar1::instance()->newMenuBar(&second);
    QCOMPARE(first.menuBar(), a);
    QCOMPARE(second.menuBar(), b);
    QList<QAction *> menus;
    for (QMenu *menu : MenuBar1::instance()->menus())
        menus << menu->menuAction();
    QCOMPARE(a->actions(), menus);
    QCOMPARE(b->actions(), menus);
}

// The field starts as "hello world" with "world" selected. Cut leaves "hello " and puts "world" on
// the clipboard. Paste replaces the selection with "pasted". Delete drops the selection without
// touching the clipboard. Select All changes no text.
void TestMenuBar::editItemsActOnTheFocusedField_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clipboard");

    // The field holds "hello world" with "world" selected; the clipboard "pasted".
    QTest::newRow("Copy") << "EditCopy"
                          << "hello world"
                          << "world";
    QTest::newRow("Cut") << "EditCut"
                         << "hello "
                         << "world";
    QTest::newRow("Paste") << "EditPaste"
                           << "hello pasted"
                           << "pasted";
    QTest::newRow("Delete") << "EditClear"
                            << "hello "
                            << "pasted";
    QTest::newRow("Select All") << "EditSelectAll"
                                << "hello world"
                                << "pasted";
}

void TestMenuBar::editItemsActOnTheFocusedField()
{
    QFETCH(QString, item);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);

    QMainWindow window;
    MenuBar1::instance()->newMenuBar(&window);
    auto *field = new QLineEdit(QStringLiteral("hello world"));
    window.setCentralWidget(field);
    window.show();
    // The Edit items act on the focused widget, so the window must be active and the field focused
    // before anything is triggered.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), field);
    // Start 6 and length 5 select characters 6 to 10 of "hello world", which is "world".
    field->setSelection(6, 5);
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));

    MenuBar1::instance()->item(item)->trigger();
    QCOMPARE(field->text(), text);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    if (item == u"EditSelectAll")
        QCOMPARE(field->selectedText(), text);

    // Undo must restore the original text after every row. For Copy and Select All the text never
    // changed, so the same comparison holds.
    MenuBar1::instance()->item(QStringLiteral("EditUndo"))->trigger();
    QCOMPARE(field->text(), QStringLiteral("hello world"));
}

ORVANEL_APP_TEST_MAIN(TestMenuBar)
#include "tst_menubar.moc"
