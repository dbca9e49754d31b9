/*
 * A Qt Test suite that checks the preferences window against its design: frame, per-tab geometry,
 * texts, colours, focus order, Return/Escape handling and spell checking. initTestCase seeds the
 * three extra-field settings and shows one shared window, which the data functions and the slots
 * up to focusOrder read through m_window. Qt Test runs slots in declaration order, so all uses of
 * m_window come before keys. keys deletes whatever wPrefs::existing() returns. From keys on, each
 * slot opens fresh windows through withPreferences and checks what reaches app()'s stored
 * settings.
 */
#include "AppTestMain.h"
#include "ComboBox.h"
#include "PopupMenu.h"
#include "PrefsDriver.h"
#include "SpellingDriver.h"
#include "TextArea.h"
#include "Window1.h"
#include "wPrefs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

// The preferences window as designed: its frame, the controls of the four
// tabs at their places with their texts and colours, the focus order, the
// keys Return and Escape, and the spell checking of the three data areas. The stored extra fields
// begin with "select ", so that the three "Test" buttons show.
class TestPrefsDesign : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void frame();
    void layout_data();
    void layout();
    void colours_data();
    void colours();
    void fields();
    void focusOrder_data();
    void focusOrder();
    void keys_data();
    void keys();
    void createdForEachOpening();
    void spellChecking();

private:
    // The window shown in initTestCase. Data functions build their rows from its controls, so the
    // widget pointers in each row belong to this instance.
    wPrefs *m_window = nullptr;
};

using namespace PrefsDriver;

void TestPrefsDesign::initTestCase()
{
    app().Preferences(QStringLiteral("R"));
    Window1::instance()->show();
    // The loop runs MatchExtraField1 through MatchExtraField3 inclusive. The values are written
    // before wPrefs::instance() is called, so the window can read them.
    for (int field = MatchExtraField1; field <= MatchExtraField3; ++field)
        app().MySQLmatch[field] = QStringLiteral("0::Field:select id, name as text from t");
    m_window = wPrefs::instance();
    m_window->show();
    // Waits until the window is mapped, so the later geometry and visibility checks see a window
    // that is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestPrefsDesign::frame()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Preferences"));
    // Size, minimum and maximum are all 600x442, so the window cannot be resized.
    QCOMPARE(m_window->size(), QSize(600, 442));
    QCOMPARE(m_window->minimumSize(), QSize(600, 442));
    QCOMPARE(m_window->maximumSize(), QSize(600, 442));
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowFullscreenButtonHint));

    QTabWidget *tabs = m_window->TabPanel1();
    QCOMPARE(tabs->count(), 4);
    const QStringList captions = {"Dates", "MySQL Connection", "Database Field Mapping",
                                  "Extra Database Fields"};
    for (int i = 0; i < tabs->count(); ++i)
        QCOMPARE(tabs->tabText(i), captions[i]);
    QCOMPARE(tabs->currentIndex(), 0);
    // keys depends on Return and Enter accepting the dialog even when focus is on a field.
    QVERIFY(m_window->btnPrefOk()->isDefault());
}

void TestPrefsDesign::layout_data()
{
    QTest::addColumn<QWidget *>("control");
    QTest::addColumn<int>("tab"); // -1: below the tab panel
    QTest::addColumn<QRect>("design");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("rightAligned");

    wPrefs *w = m_window;
    // An empty caption means a non-label control's text is not compared. The alignment flag is
    // only checked for QLabel controls.
    const auto row = [](const char *name, QWidget *control, int tab, QRect design,
                        const char *caption = "", bool right = false) {
        QTest::newRow(name) << control << tab << design << QString::fromUtf8(caption) << right;
    };
    // Expected rectangles are in window coordinates, not tab-page coordinates, because layout maps
    // each control's origin to m_window.
    row("TabPanel1", w->TabPanel1(), -1, {20, 11, 560, 375});
    row("btnPrefCancel", w->btnPrefCancel(), -1, {20, 403, 80, 20}, "Cancel");
    row("btnPrefOk", w->btnPrefOk(), -1, {500, 403, 80, 20}, "OK");

    row("Label26", w->Label26(), 0, {103, 78, 174, 20}, "Default startup date range", true);
    row("prefDateRangePopup", w->prefDateRangePopup(), 0, {298, 79, 262, 20});

    row("Label1", w->Label1(), 1, {52, 75, 228, 20}, "Server (IP-address or Domain name)", true);
    row("prefMySQLserver", w->prefMySQLserver(), 1, {287, 75, 272, 22});
    row("Label2", w->Label2(), 1, {52, 102, 228, 20}, "Port", true);
    row("prefMySQLport", w->prefMySQLport(), 1, {287, 102, 73, 22});
    row("Label3", w->Label3(), 1, {52, 129, 228, 20}, "Username", true);
    row("prefMySQLuser", w->prefMySQLuser(), 1, {287, 129, 272, 22});
    row("Label4", w->Label4(), 1, {52, 156, 228, 20}, "Password", true);
    row("prefMySQLpass", w->prefMySQLpass(), 1, {287, 156, 272, 22});
    row("Label5", w->Label5(), 1, {52, 183, 228, 20}, "Existing database", true);
    row("prefMySQLdb", w->prefMySQLdb(), 1, {287, 183, 272, 22});
    row("Label6", w->Label6(), 1, {52, 210, 228, 20}, "Existing table", true);
    row("prefMySQLtable", w->prefMySQLtable(), 1, {287, 210, 272, 22});
    row("btnMySQLtest", w->btnMySQLtest(), 1, {224, 252, 124, 20}, "Test connection");
    row("infoMySQLerror", w->infoMySQLerror(), 1, {224, 288, 335, 43},
        "Please enter a server IP or domain name.");

    row("Label7", w->Label7(), 2, {144, 47, 133, 20}, "Orvanel Column", true);
    row("Label8", w->Label8(), 2, {298, 47, 133, 20}, "MySQL Column");
    row("Separator1", w->Separator1(), 2, {40, 68, 520, 8});
    const char *captions[] = {"Line No",     "Time start", "Time end",  "Summary", "Categories",
                              "Description", "Location",   "Attendees", "Hours"};
    const char *labels[] = {"Label9",  "Label11", "Label13", "Label14", "Label16",
                            "Label15", "Label17", "Label18", "Label19"};
    // Nine mapping rows 25 pixels apart from y = 80. For example, i = 2 gives labels at y 130 and
    // the popup at 129, one pixel higher. Popup rows are named from the entry in
    // MappingForm::columnEntries, not from i.
    for (int i = 0; i < 9; ++i) {
        const int entry = MappingForm::columnEntries[i];
        const int y = 80 + 25 * i;
        row(labels[i], w->rowLabel(entry), 2, {144, y, 133, 20}, captions[i], true);
        QTest::addRow("prefPopup%d", entry) << static_cast<QWidget *>(w->prefPopup(entry)) << 2
                                            << QRect(298, y - 1, 262, 20) << QString() << false;
    }
    // Rows fetch labels through rowLabel(entry), so these two checks pin the named accessors,
    // which sit in swapped order in the list above, to their captions.
    QCOMPARE(w->Label16()->text(), QStringLiteral("Categories"));
    QCOMPARE(w->Label15()->text(), QStringLiteral("Description"));
    row("Label20", w->Label20(), 2, {146, 304, 42, 20}, "Unit", true);
    row("prefUnit", w->prefUnit(), 2, {198, 304, 80, 20});
    row("prefPopup11", w->prefPopup11(), 2, {298, 304, 262, 20});
    row("prefCheckID", w->prefCheckID(), 2, {169, 344, 391, 20},
        "Use implicit decimals for Hours (1.50 is stored as 150)");

    row("Label22", w->Label22(), 3, {40, 47, 246, 20}, "Orvanel Field Description");
    row("Label21", w->Label21(), 3, {298, 47, 133, 20}, "MySQL Column");
    row("Separator2", w->Separator2(), 3, {40, 68, 520, 8});
    // Each extra field takes a 100-pixel band. Field 2 starts at y0 = 180, its data area at 211
    // and its Test button at 243. Row names get the field number appended, e.g. prefExtraB2.
    for (int field = 1; field <= 3; ++field) {
        const int y0 = 80 + 100 * (field - 1);
        const auto extraRow = [field](const char *name, QWidget *control, QRect design,
                                      const char *caption = "", bool right = false) {
            QTest::addRow("%s%d", name, field)
                << control << 3 << design << QString::fromUtf8(caption) << right;
        };
        extraRow("prefExtraF", w->prefExtraF(field), {40, y0, 246, 22});
        extraRow("prefExtraPopup", w->prefExtraPopup(field), {298, y0, 262, 20});
        extraRow("staticDataLabel", w->extraDataLabel(field), {40, y0 + 31, 246, 20},
                 "Static Data or MySQL query", true);
        extraRow("prefExtraData", w->prefExtraData(field), {298, y0 + 31, 262, 56});
        extraRow("prefExtraB", w->prefExtraB(field), {206, y0 + 63, 80, 20}, "Test");
    }
}

void TestPrefsDesign::layout()
{
    QFETCH(QWidget *, control);
    QFETCH(int, tab);
    QFETCH(QRect, design);
    QFETCH(QString, caption);
    QFETCH(bool, rightAligned);

    // A tab of -1 leaves the current page as it is, since controls below the panel show on every
    // page.
    if (tab >= 0)
        m_window->TabPanel1()->setCurrentIndex(tab);
    // QTRY_COMPARE polls, giving a page that has just been switched to time to lay out before its
    // geometry is read.
    QTRY_COMPARE(QRect(control->mapTo(m_window, QPoint()), control->size()), design);
    QVERIFY(control->isVisible());
    QVERIFY(control->isEnabled());
    // Labels always have text and alignment compared, even with an empty caption. Other controls
    // compare their "text" property only when a caption is given.
    if (auto *label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(label->text(), caption);
        QCOMPARE(bool(label->alignment() & Qt::AlignRight), rightAligned);
    } else if (!caption.isEmpty()) {
        QCOMPARE(control->property("text").toString(), caption);
    }
    // The other pages' controls are hidden.
    for (int other = 0; other < m_window->TabPanel1()->count(); ++other) {
        // Skipped for tab -1, where no single page is expected to be current.
        if (other != tab && tab >= 0)
            QVERIFY(!m_window->TabPanel1()->widget(other)->isVisible());
    }
}

void TestPrefsDesign::colours_data()
{
    QTest::addColumn<QWidget *>("label");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("bold");

    const QColor blue(0x03, 0x2E, 0x6C);
    // "Plain" labels must keep the application palette's text colour, i.e. no colour of their own.
    const QColor plain = QApplication::palette().color(QPalette::WindowText);
    wPrefs *w = m_window;
    QTest::newRow("Label7") << static_cast<QWidget *>(w->Label7()) << blue << true;
    QTest::newRow("Label8") << static_cast<QWidget *>(w->Label8()) << blue << true;
    QTest::newRow("Label21") << static_cast<QWidget *>(w->Label21()) << blue << true;
    QTest::newRow("Label22") << static_cast<QWidget *>(w->Label22()) << blue << true;
    QTest::newRow("Label23") << static_cast<QWidget *>(w->Label23()) << blue << false;
    QTest::newRow("Label24") << static_cast<QWidget *>(w->Label24()) << blue << false;
    QTest::newRow("Label25") << static_cast<QWidget *>(w->Label25()) << blue << false;
    QTest::newRow("infoMySQLerror")
        << static_cast<QWidget *>(w->infoMySQLerror()) << QColor(0xFF, 0, 0) << false;
    QTest::newRow("Label9") << static_cast<QWidget *>(w->Label9()) << plain << false;
    QTest::newRow("Label20") << static_cast<QWidget *>(w->Label20()) << plain << false;
    QTest::newRow("Label1") << static_cast<QWidget *>(w->Label1()) << plain << false;
    QTest::newRow("Label26") << static_cast<QWidget *>(w->Label26()) << plain << false;
}

void TestPrefsDesign::colours()
{
    QFETCH(QWidget *, label);
    QFETCH(QColor, colour);
    QFETCH(bool, bold);
    // Colour is read from the widget's own palette and font, not from the application defaults.
    QCOMPARE(label->palette().color(QPalette::WindowText), colour);
    QCOMPARE(label->font().bold(), bold);
    QCOMPARE(label->font().italic(), false);
    QCOMPARE(label->font().underline(), false);
}

void TestPrefsDesign::fields()
{
    wPrefs *w = m_window;
    // The connection fields live on the second page.
    w->TabPanel1()->setCurrentIndex(1);

    // The stored settings are empty: no design text survives, the port's hint shows.
    for (QLineEdit *field : {w->prefMySQLserver(), w->prefMySQLport(), w->prefMySQLuser(),
                             w->prefMySQLpass(), w->prefMySQLdb(), w->prefMySQLtable()})
        QCOMPARE(field->text(), QString());
    QCOMPARE(w->prefMySQLport()->placeholderText(), QStringLiteral("3306"));

    // Typed password characters are never shown.
    w->prefMySQLpass()->setFocus();
    QTest::keyClicks(w->prefMySQLpass(), QStringLiteral("se cret"));
    QCOMPARE(w->prefMySQLpass()->text(), QStringLiteral("se cret"));
    // displayText() holds the mask while text() keeps what was typed, the space included. No 'e'
    // shown proves the characters are masked.
    QVERIFY(!w->prefMySQLpass()->displayText().contains(u'e'));
    QCOMPARE(w->prefMySQLpass()->echoMode(), QLineEdit::Password);

    QStringList items;
    for (int i = 0; i < w->prefUnit()->count(); ++i)
        items << w->prefUnit()->itemText(i);
    // Order matters, including the empty fourth entry between the capitalised and lowercase units.
    QCOMPARE(items, (QStringList{"H", "Hrs", "Hours", "", "h", "hrs", "hours"}));
    items.clear();
    for (int i = 0; i < w->prefDateRangePopup()->count(); ++i)
        items << w->prefDateRangePopup()->itemText(i);
    QCOMPARE(items, (QStringList{"Current month", "Last month", "Today until end in ICS-file",
                                 "Begin in ICS-file up to today", "Begin and end in ICS-file"}));
    QCOMPARE(w->prefCheckID()->isChecked(), false);
}

void TestPrefsDesign::focusOrder_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QList<QWidget *>>("order");

    wPrefs *w = m_window;
    // After each page's own controls, Tab goes to Cancel, then OK, then the tab bar, on all four
    // pages.
    const QList<QWidget *> below = {w->btnPrefCancel(), w->btnPrefOk(), w->TabPanel1()};
    QTest::newRow("Dates") << 0 << (QList<QWidget *>{w->prefDateRangePopup()} + below);
    QTest::newRow("MySQL Connection")
        << 1
        << (QList<QWidget *>{w->prefMySQLserver(), w->prefMySQLport(), w->prefMySQLuser(),
                             w->prefMySQLpass(), w->prefMySQLdb(), w->prefMySQLtable(),
                             w->btnMySQLtest()} +
            below);
    QList<QWidget *> mapping;
    // Mapping popups are visited in MappingForm::columnEntries order, followed by the unit
    // chooser, prefPopup11 and the checkbox.
    for (int entry : MappingForm::columnEntries)
        mapping << w->prefPopup(entry);
    mapping << w->prefUnit() << w->prefPopup11() << w->prefCheckID();
    QTest::newRow("Database Field Mapping") << 2 << mapping + below;
    QList<QWidget *> extra;
    // Extra fields go field by field through name, chooser and data area. The three Test buttons
    // come last, not beside their fields.
    for (int field = 1; field <= 3; ++field)
        extra << w->prefExtraF(field) << w->prefExtraPopup(field) << w->prefExtraData(field);
    extra << w->prefExtraB1() << w->prefExtraB2() << w->prefExtraB3();
    QTest::newRow("Extra Database Fields") << 3 << extra + below;
}

void TestPrefsDesign::focusOrder()
{
    QFETCH(int, tab);
    QFETCH(QList<QWidget *>, order);

    // Without an active window, focus and Tab key events would not move keyboard focus.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_window->TabPanel1()->setCurrentIndex(tab);
    // Focus is started on the first control of the page; wrap-around from the last control back to
    // the first is never checked.
    order.first()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focusedControl(m_window), order.first());
    for (qsizetype i = 1; i < order.size(); ++i) {
        // Tab is sent to whichever widget holds focus, as a user's key would be. focusedControl is
        // compared against the expected list one step at a time.
        QTest::keyClick(m_window->focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedControl(m_window), order[i]);
    }
}

void TestPrefsDesign::keys_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    // takenOver means the edits reach app() settings when the window handles the key. Return and
    // Enter accept; Escape discards.
    QTest::addColumn<bool>("takenOver");

    QTest::newRow("Return on Dates") << 0 << "period" << int(Qt::Key_Return) << true;
    QTest::newRow("Enter on Dates") << 0 << "period" << int(Qt::Key_Enter) << true;
    QTest::newRow("Escape on Dates") << 0 << "period" << int(Qt::Key_Escape) << false;
    QTest::newRow("Return in a connection field") << 1 << "server" << int(Qt::Key_Return) << true;
    QTest::newRow("Return on Test connection") << 1 << "test" << int(Qt::Key_Return) << true;
    QTest::newRow("Escape in a connection field") << 1 << "server" << int(Qt::Key_Escape) << false;
    // Any focus name other than period, server or test targets prefPopup5.
    QTest::newRow("Return in a chooser") << 2 << "chooser" << int(Qt::Key_Return) << true;
    QTest::newRow("Escape in a chooser") << 2 << "chooser" << int(Qt::Key_Escape) << false;
}

void TestPrefsDesign::keys()
{
    QFETCH(int, tab);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, takenOver);

    // Removes any open window so withPreferences builds a fresh one from the values set next.
    delete wPrefs::existing();
    // Stored values differ from what the window is given (date index 3, a server name), so the
    // asserts show whether the edits were taken over.
    app().dateRange = 0;
    app().MySQL[MySQLServer] = QString();
    withPreferences([&](wPrefs *w) {
        w->prefDateRangePopup()->setCurrentIndex(3);
        w->TabPanel1()->setCurrentIndex(tab);
        // The server text is set even when the focus is on another page, so every row can test
        // whether the edit was kept.
        w->prefMySQLserver()->setText(QStringLiteral("db.example"));
        QWidget *target = w->prefPopup5();
        if (focus == u"period")
            target = w->prefDateRangePopup();
        else if (focus == u"server")
            target = w->prefMySQLserver();
        else if (focus == u"test")
            target = w->btnMySQLtest();
        target->setFocus();
        QTRY_COMPARE(focusedControl(w), target);
        // For example, "Escape on Dates" leaves dateRange at 0 and the server empty, while "Return
        // in a chooser" stores 3 and the typed server.
        QTest::keyClick(w->focusWidget(), Qt::Key(key));
    });
    QCOMPARE(app().dateRange, takenOver ? 3 : 0);
    QCOMPARE(app().MySQL[MySQLServer], takenOver ? QStringLiteral("db.example") : QString());
}

void TestPrefsDesign::createdForEachOpening()
{
    // QPointer becomes null once the window is destroyed, which is what the check after Cancel
    // waits for.
    QPointer<wPrefs> first;
    withPreferences([&](wPrefs *w) {
        first = w;
        w->TabPanel1()->setCurrentIndex(1);
        w->prefMySQLuser()->setText(QStringLiteral("typed"));
        w->btnPrefCancel()->click();
    });
    // Polled, so the check holds even if destruction completes after the click returns.
    QTRY_VERIFY(!first);
    withPreferences([&](wPrefs *w) {
        // A second opening starts on the Dates page without the text typed before Cancel, so no
        // state carries over between openings.
        QCOMPARE(w->TabPanel1()->currentIndex(), 0);
        QCOMPARE(w->prefMySQLuser()->text(), QString());
        w->close();
    });
    // Closing also leaves no window behind.
    QVERIFY(!wPrefs::existing());
}

// The three data areas mark misspelled words; a word ignored in one of them
// is ignored in all three until the window closes. The menu leaves the
// area's focus, so its lost-focus handler does not trim the text.
void TestPrefsDesign::spellChecking()
{
    // Underline offsets are word starts: "selcet" is six letters plus a space, so "Snargle" begins
    // at 7.
    const QString typed = QStringLiteral("selcet Snargle ");
    withPreferences([&](wPrefs *w) {
        for (int field = 1; field <= 3; ++field) {
            // Each data area gets the same text in turn, so all three start with both words
            // marked.
            focus(w, w->prefExtraData(field));
            retype(w, typed);
            QCOMPARE(SpellingDriver::underlined(w->prefExtraData(field)),
                     (QStringList{"selcet@0", "Snargle@7"}));
        }
        // Position 9 falls inside "Snargle" (7 to 13), so the menu offers choices for that word.
        SpellingDriver::choose(SpellingDriver::openMenu(w->prefExtraData3(), 9),
                               QStringLiteral("Ignore"));
        QTRY_VERIFY(w->prefExtraData3()->hasFocus());
        // The text keeps its trailing space after the menu closes.
        QCOMPARE(w->prefExtraData3()->toPlainText(), typed);
        for (int field = 1; field <= 3; ++field)
            QCOMPARE(SpellingDriver::underlined(w->prefExtraData(field)), QStringList{"selcet@0"});
        w->btnPrefCancel()->click();
    });
    // A new window marks "Snargle" again, so the ignore list does not outlive the window that made
    // it.
    withPreferences([](wPrefs *w) {
        focus(w, w->prefExtraData1());
        retype(w, QStringLiteral("Snargle"));
        QCOMPARE(SpellingDriver::underlined(w->prefExtraData1()), QStringList{"Snargle@0"});
        w->btnPrefCancel()->click();
    });
}

ORVANEL_APP_TEST_MAIN(TestPrefsDesign)
#include "tst_wprefs_design.moc"
