#include "AppTestMain.h"
#include "EventListHeader.h"
#include "EventListView.h"
#include "MenuBar1.h"
#include "ModalDriver.h"
#include "ModalWatch.h"
#include "PopupMenu.h"
#include "TestSupport.h"
#include "Window1.h"
#include "wMessage.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyleOptionHeader>

// The main window: its design, the state it shows when it opens, and its
// handlers as the user reaches them. The settings file read at the start has
// hidden and odd flags and the separator ".".
class TestWindow1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void opensWithTheSettings();
    void layout_data();
    void layout();
    void locks_data();
    void locks();
    void focusOrder();
    void tabLeavesTheList_data();
    void tabLeavesTheList();
    void columnBoxes_data();
    void columnBoxes();
    void separator_data();
    void separator();
    void widthRule_data();
    void widthRule();
    void headingsAreCutWithAMark_data();
    void headingsAreCutWithAMark();
    void sortArrowTakesOnlyItsWidth_data();
    void sortArrowTakesOnlyItsWidth();
    void sortedHeadingReadsWholeAtTheListsWidth();
    void headingClickSorts();
    void sortedColumnAfterHidingColumns_data();
    void sortedColumnAfterHidingColumns();
    void exportsWithoutRows_data();
    void exportsWithoutRows();
    void drop_data();
    void drop();
    void dragIsOfferedForCalendarsOnly();
    void dropIsACopy_data();
    void dropIsACopy();
    void copyRows();
    void copyAfterOpen_data();
    void copyAfterOpen();

private:
    void list(const QString &file, const QList<qint64> &shown);
    QStringList column(int listColumn) const;
    QString calendar(const QString &name) const { return QDir::home().filePath(name); }

    Window1 *m_window = nullptr;
};

namespace {

const char events[] = "BEGIN:VCALENDAR\n"
                      "BEGIN:VEVENT\nDTSTART:20240110T090000\nDTEND:20240110T103000\n"
                      "SUMMARY:beta\nEND:VEVENT\n"
                      "BEGIN:VEVENT\nDTSTART:20240105T140000\nDTEND:20240105T230000\n"
                      "SUMMARY:Alpha\nEND:VEVENT\n"
                      "BEGIN:VEVENT\nDTSTART:20231231T120000\nDTEND:20231231T220000\n"
                      "SUMMARY:gamma\nEND:VEVENT\n"
                      "END:VCALENDAR\n";

// A summary of 30 characters widens its column to 240 points.
const char wide[] = "BEGIN:VCALENDAR\n"
                    "BEGIN:VEVENT\nDTSTART:20240110T090000\nDTEND:20240110T103000\n"
                    "SUMMARY:abcdefghijabcdefghijabcdefghij\nEND:VEVENT\n"
                    "END:VCALENDAR\n";

// Two events of another calendar.
const char later[] = "BEGIN:VCALENDAR\n"
                     "BEGIN:VEVENT\nDTSTART:20240301T090000\nSUMMARY:delta\nEND:VEVENT\n"
                     "BEGIN:VEVENT\nDTSTART:20240302T090000\nSUMMARY:epsilon\nEND:VEVENT\n"
                     "END:VCALENDAR\n";

// Summaries of nine characters widen their column to 72 points.
const char nineLetters[] = "BEGIN:VCALENDAR\n"
                           "BEGIN:VEVENT\nDTSTART:20240110T090000\nDTEND:20240110T103000\n"
                           "SUMMARY:Quarterly\nEND:VEVENT\n"
                           "END:VCALENDAR\n";

QList<qint64> shownColumns(std::initializer_list<int> columns)
{
    QList<qint64> flags(EventColumnCount, 0);
    for (int column : columns)
        flags[column] = 1;
    return flags;
}

const QList<qint64> allShown(EventColumnCount, 1);

int menuHeight(Window1 *window)
{
    return window->height() - window->centralWidget()->height();
}

} // namespace

void TestWindow1::initTestCase()
{
    TestSupport::writeFile(QDir::home().filePath(QStringLiteral(".config/orvanel-prefs.ini")),
                           "0\n1.1.2.1.1.1.1.0.1.-1.1\n.\n3.4\n\n");
    TestSupport::writeFile(calendar(QStringLiteral("work.ics")), events);
    TestSupport::writeFile(calendar(QStringLiteral("home.ics")), events);
    TestSupport::writeFile(calendar(QStringLiteral("wide.ics")), wide);
    TestSupport::writeFile(calendar(QStringLiteral("nine.ics")), nineLetters);
    TestSupport::writeFile(calendar(QStringLiteral("later.ics")), later);
    TestSupport::writeFile(calendar(QStringLiteral("notes.txt")), "no calendar");
    QVERIFY(!Window1::existing());
    App::instance().Event_Open();
    m_window = Window1::existing();
    QVERIFY(m_window);
}

void TestWindow1::init()
{
    // Every test starts from the window as the settings left it.
    QVERIFY(Window1::existing() == m_window);
}

void TestWindow1::list(const QString &file, const QList<qint64> &shown)
{
    app().colStatus = shown;
    app().file = calendar(file);
    app().ProcessFile();
}

QStringList TestWindow1::column(int listColumn) const
{
    QStringList cells;
    const EventListModel *model = m_window->Listbox1()->list();
    for (int row = 0; row < model->rowCount(); ++row)
        cells << model->cell(row, listColumn);
    return cells;
}

void TestWindow1::opensWithTheSettings()
{
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Untitled"));
    QCOMPARE(m_window->centralWidget()->size(), QSize(873, 561));
    QCOMPARE(m_window->menuBar()->actions().size(), 3);

    // Flag 2 ticks its box; 0 and -1 untick theirs.
    for (int column = 0; column < EventColumnCount; ++column)
        QCOMPARE(m_window->columnBox(column)->isChecked(),
                 column != Description && column != Attendees);
    QCOMPARE(app().colStatus[StartAt], 2);

    // "." was selected in the open handler, which ran the separator's handler:
    // the list shows the shown columns' headings and still no rows.
    QCOMPARE(m_window->PopupMenu1()->currentText(), QStringLiteral("."));
    QCOMPARE(app().decSep, QStringLiteral("."));
    QCOMPARE(m_window->Listbox1()->list()->columnCount(), 9);
    QCOMPARE(m_window->Listbox1()->list()->heading(7), QStringLiteral("Location"));
    QCOMPARE(m_window->Listbox1()->list()->rowCount(), 0);
    QVERIFY(!m_window->Listbox1()->isEnabled());

    // Default period 4.
    QCOMPARE(app().dateFrom, Date(1904, 1, 1));
    QCOMPARE(app().dateTo, Date(2099, 12, 31, 23, 59, 59));
    QCOMPARE(m_window->editDateFrom()->text(), Date(1904, 1, 1).abbreviatedDate());
    QCOMPARE(m_window->editDateTo()->text(), Date(2099, 12, 31).abbreviatedDate());
    QVERIFY(m_window->acceptDrops());
    QCOMPARE(app().sortCol, 3);
}

void TestWindow1::layout_data()
{
    QTest::addColumn<QWidget *>("control");
    QTest::addColumn<QRect>("design");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("inGroupBox");

    Window1 *w = Window1::instance();
    const auto row = [](const char *name, QWidget *control, QRect design, const char *caption,
                        bool inGroupBox) {
        QTest::newRow(name) << control << design << QString::fromUtf8(caption) << inGroupBox;
    };
    row("Listbox1", w->Listbox1(), {20, 46, 833, 388}, "", false);
    row("Label1", w->Label1(), {20, 14, 154, 20}, "Show entries from date", false);
    row("Label2", w->Label2(), {391, 14, 54, 20}, "To date", false);
    row("GroupBox1", w->GroupBox1(), {20, 446, 833, 95}, "Show / Export columns", false);
    row("cbLineNo", w->cbLineNo(), {33, 476, 75, 20}, "Line No", true);
    row("cbDateF", w->cbDateF(), {127, 476, 90, 20}, "From date", true);
    row("cbTimeF", w->cbTimeF(), {127, 505, 90, 20}, "Time start", true);
    row("cbTimeT", w->cbTimeT(), {239, 505, 86, 20}, "Time end", true);
    row("cbDateT", w->cbDateT(), {239, 476, 77, 20}, "To date", true);
    row("cbHours", w->cbHours(), {577, 505, 65, 20}, "Hours", true);
    row("cbDescr", w->cbDescr(), {345, 505, 100, 20}, "Description", true);
    row("cbSummary", w->cbSummary(), {345, 476, 100, 20}, "Summary", true);
    row("PopupMenu1", w->PopupMenu1(), {33, 504, 54, 20}, "", true);
    row("cbCategories", w->cbCategories(), {461, 476, 100, 20}, "Categories", true);
    row("cbLocation", w->cbLocation(), {461, 505, 100, 20}, "Location", true);
    row("cbAttendees", w->cbAttendees(), {577, 476, 95, 20}, "Attendees", true);
    row("btnExportCSV", w->btnExportCSV(), {720, 474, 120, 20}, "Export to CSV...", true);
    row("btnExportMySQL", w->btnExportMySQL(), {720, 507, 120, 20}, "Export to MySQL", true);
    row("editDateFrom", w->editDateFrom(), {179, 13, 130, 22}, "", false);
    row("editDateTo", w->editDateTo(), {453, 13, 130, 22}, "", false);
    row("PushButton2", w->PushButton2(), {318, 14, 34, 20}, "...", false);
    row("PushButton3", w->PushButton3(), {592, 14, 34, 20}, "...", false);
}

void TestWindow1::layout()
{
    QFETCH(QWidget *, control);
    QFETCH(QRect, design);
    QFETCH(QString, caption);
    QFETCH(bool, inGroupBox);
    QWidget *content = m_window->centralWidget();
    QCOMPARE(QRect(control->mapTo(content, QPoint()), control->size()), design);
    QCOMPARE(control->parentWidget() == m_window->GroupBox1(), inGroupBox);
    if (auto *field = qobject_cast<QLineEdit *>(control))
        QVERIFY(field->isReadOnly());
    else if (auto *box = qobject_cast<QGroupBox *>(control))
        QCOMPARE(box->title(), caption);
    else
        QCOMPARE(control->property("text").toString(), caption);
    // The list is disabled until a file has been listed.
    QCOMPARE(control->isEnabled(), control != m_window->Listbox1());
}

void TestWindow1::locks_data()
{
    QTest::addColumn<QSize>("content");
    QTest::newRow("larger") << QSize(1100, 700);
    QTest::newRow("smaller") << QSize(700, 480);
    QTest::newRow("design") << QSize(873, 561);
}

void TestWindow1::locks()
{
    QFETCH(QSize, content);
    m_window->resize(content.width(), content.height() + menuHeight(m_window));
    QTRY_COMPARE(m_window->centralWidget()->size(), content);
    const int w = content.width();
    const int h = content.height();
    // The list keeps its distances to all four edges, the group box its size
    // and its distance to the bottom edge; the top row stays.
    QTRY_COMPARE(m_window->Listbox1()->geometry(), QRect(20, 46, w - 40, h - 173));
    QCOMPARE(m_window->GroupBox1()->geometry(), QRect(20, h - 115, 833, 95));
    QCOMPARE(m_window->cbHours()->geometry(), QRect(557, 59, 65, 20));
    QCOMPARE(m_window->PushButton3()->geometry(), QRect(592, 14, 34, 20));
    QCOMPARE(m_window->editDateTo()->geometry(), QRect(453, 13, 130, 22));
}

void TestWindow1::focusOrder()
{
    const QList<QWidget *> expected = {
        m_window->Listbox1(),     m_window->cbLineNo(),     m_window->cbDateF(),
        m_window->cbTimeF(),      m_window->cbTimeT(),      m_window->cbDateT(),
        m_window->cbHours(),      m_window->cbDescr(),      m_window->cbSummary(),
        m_window->PopupMenu1(),   m_window->cbCategories(), m_window->cbLocation(),
        m_window->cbAttendees(),  m_window->btnExportCSV(), m_window->btnExportMySQL(),
        m_window->editDateFrom(), m_window->editDateTo(),   m_window->PushButton2(),
        m_window->PushButton3()};
    QList<QWidget *> chain;
    QWidget *widget = m_window->Listbox1();
    do {
        if (expected.contains(widget))
            chain.append(widget);
        widget = widget->nextInFocusChain();
    } while (widget != m_window->Listbox1() && chain.size() < expected.size());
    QCOMPARE(chain, expected);
}

void TestWindow1::tabLeavesTheList_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QWidget *>("next");

    Window1 *w = Window1::instance();
    QTest::newRow("Tab: the Line No box")
        << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << static_cast<QWidget *>(w->cbLineNo());
    QTest::newRow("Shift+Tab: the last control")
        << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier)
        << static_cast<QWidget *>(w->PushButton3());
    // Ctrl+Tab moves neither the focus nor the current cell.
    QTest::newRow("Ctrl+Tab: stays")
        << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier)
        << static_cast<QWidget *>(w->Listbox1());
}

void TestWindow1::tabLeavesTheList()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QWidget *, next);
    list(QStringLiteral("work.ics"), allShown);
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    EventListView *list = m_window->Listbox1();
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QCOMPARE(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key(key), modifiers);
    QCOMPARE(QApplication::focusWidget(), next);
    QCOMPARE(list->currentIndex(), list->model()->index(0, 0));
}

void TestWindow1::columnBoxes_data()
{
    QTest::addColumn<QCheckBox *>("box");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("heading");

    Window1 *w = Window1::instance();
    QTest::newRow("Line No") << w->cbLineNo() << int(LineNo) << "Line No";
    QTest::newRow("From date") << w->cbDateF() << int(FromDate) << "From date";
    QTest::newRow("Time start writes flag 2") << w->cbTimeF() << int(StartAt) << "Start at";
    QTest::newRow("To date") << w->cbDateT() << int(ToDate) << "To date";
    QTest::newRow("Time end writes flag 4") << w->cbTimeT() << int(EndAt) << "End at";
    QTest::newRow("Summary") << w->cbSummary() << int(Summary) << "Summary";
    QTest::newRow("Categories") << w->cbCategories() << int(Categories) << "Categories";
    QTest::newRow("Description") << w->cbDescr() << int(Description) << "Description";
    QTest::newRow("Location") << w->cbLocation() << int(Location) << "Location";
    QTest::newRow("Attendees") << w->cbAttendees() << int(Attendees) << "Attendees";
    QTest::newRow("Hours") << w->cbHours() << int(Hours) << "Hours";
}

void TestWindow1::columnBoxes()
{
    QFETCH(QCheckBox *, box);
    QFETCH(int, flag);
    QFETCH(QString, heading);
    list(QStringLiteral("work.ics"), allShown);
    for (int column = 0; column < EventColumnCount; ++column)
        m_window->columnBox(column)->setChecked(true);
    app().sortCol = 1;
    const auto headings = [this] {
        QStringList all;
        for (int c = 0; c < m_window->Listbox1()->list()->columnCount(); ++c)
            all << m_window->Listbox1()->list()->heading(c);
        return all;
    };

    QTest::mouseClick(box, Qt::LeftButton);
    QList<qint64> expected = allShown;
    expected[flag] = 0;
    QCOMPARE(app().colStatus, expected);
    QCOMPARE(app().sortCol, 1);
    QVERIFY(!headings().contains(heading));
    QCOMPARE(headings().size(), EventColumnCount - 1);
    QCOMPARE(m_window->Listbox1()->list()->rowCount(), 3);

    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(app().colStatus, allShown);
    QCOMPARE(headings().at(flag), heading);
}

void TestWindow1::separator_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("hours");
    QTest::newRow(".") << "."
                       << "1.50";
    QTest::newRow(",") << ","
                       << "1,50";
}

void TestWindow1::separator()
{
    QFETCH(QString, choice);
    QFETCH(QString, hours);
    list(QStringLiteral("work.ics"), shownColumns({Summary, Hours}));
    app().sortCol = 0;
    // Chosen as the user does: the other row first, then this one.
    m_window->PopupMenu1()->setCurrentIndex(choice == u'.' ? 0 : 1);
    m_window->PopupMenu1()->setCurrentIndex(m_window->PopupMenu1()->findText(choice));
    QCOMPARE(app().decSep, choice);
    QCOMPARE(column(0).indexOf(QStringLiteral("beta")), 1);
    QCOMPARE(column(1).at(1), hours);
}

void TestWindow1::widthRule_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<qint64>>("shown");
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("columnWidths");

    // The screen is 1280 points wide; the window's frame takes 4 of them.
    const int screenWide = 1276;
    const QList<qint64> texts =
        shownColumns({LineNo, Summary, Categories, Description, Location, Attendees, Hours});
    QTest::newRow("a long summary widens its column, narrower")
        << "wide.ics" << texts << 1300 << false << 70 + 56 + 240 + 400 + 50 + 70
        << QList<int>{56, 240, 100, 100, 100, 100, 50};
    // "Wednesday, 10 January 2024": 26 characters of 8 points.
    QTest::newRow("long dates widen their columns, wider")
        << "work.ics"
        << shownColumns({FromDate, ToDate, Categories, Description, Location, Attendees}) << 873
        << false << 70 + 208 + 208 + 400 + 70 << QList<int>{208, 208, 100, 100, 100, 100};
    QTest::newRow("every column: no wider than the screen")
        << "wide.ics" << allShown << 873 << false << screenWide
        << QList<int>{56, 208, 128, 208, 128, 240, 100, 100, 100, 100, 50};
    QTest::newRow("only Line No: width stays")
        << "work.ics" << shownColumns({LineNo}) << 1000 << false << 1000 << QList<int>{56};
    QTest::newRow("no column: width stays")
        << "work.ics" << QList<qint64>(EventColumnCount, 0) << 990 << false << 990 << QList<int>{};
    QTest::newRow("a calendar without events: default widths")
        << "notes.txt" << allShown << 873 << false << 938
        << QList<int>{56, 72, 64, 56, 50, 50, 100, 100, 100, 100, 50};
    QList<qint64> noDescription = allShown;
    noDescription[Description] = 0;
    QTest::newRow("without events and Description: no narrower than the design")
        << "notes.txt" << noDescription << 760 << false << 873
        << QList<int>{56, 72, 64, 56, 50, 50, 100, 100, 100, 50};
    QTest::newRow("maximised: stays maximised")
        << "wide.ics" << allShown << 873 << true << screenWide
        << QList<int>{56, 208, 128, 208, 128, 240, 100, 100, 100, 100, 50};
}

void TestWindow1::widthRule()
{
    QFETCH(QString, file);
    QFETCH(QList<qint64>, shown);
    QFETCH(int, before);
    QFETCH(bool, maximised);
    QFETCH(int, width);
    QFETCH(QList<int>, columnWidths);
    const auto normal = qScopeGuard([this] { m_window->showNormal(); });
    // Placed to the right, so that widening would push it past the screen's edge.
    m_window->move(400, 0);
    if (maximised)
        m_window->showMaximized();
    else
        m_window->resize(before, m_window->height());
    QTRY_COMPARE(m_window->width(), maximised ? width : before);
    list(file, shown);
    QTRY_COMPARE(m_window->width(), width);
    QCOMPARE(m_window->isMaximized(), maximised);
    QList<int> widths;
    for (int c = 0; c < m_window->Listbox1()->list()->columnCount(); ++c)
        widths << m_window->Listbox1()->columnWidth(c);
    QCOMPARE(widths, columnWidths);
    QCOMPARE(m_window->windowTitle(), file);
    QVERIFY(m_window->Listbox1()->isEnabled());
    // A window that the rebuild resized stands wholly on the screen.
    if (width != before) {
        const QRect screen = m_window->screen()->availableGeometry();
        QVERIFY2(screen.contains(m_window->frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                .arg(m_window->frameGeometry().x())
                                .arg(m_window->frameGeometry().y())
                                .arg(m_window->frameGeometry().width())
                                .arg(m_window->frameGeometry().height())));
    }
}

void TestWindow1::headingsAreCutWithAMark_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<bool>("cut");

    QTest::newRow("Line No, sorted") << int(LineNo) << 56 << true << true;
    QTest::newRow("Summary") << int(Summary) << 50 << false << true;
    QTest::newRow("Summary, sorted") << int(Summary) << 50 << true << true;
    QTest::newRow("Description, very narrow") << int(Description) << 24 << false << true;
    QTest::newRow("Categories") << int(Categories) << 100 << false << false;
    QTest::newRow("Attendees, sorted, wide") << int(Attendees) << 200 << true << false;
}

void TestWindow1::headingsAreCutWithAMark()
{
    QFETCH(int, column);
    QFETCH(int, width);
    QFETCH(bool, sorted);
    QFETCH(bool, cut);
    list(QStringLiteral("work.ics"), allShown);
    EventListView *list = m_window->Listbox1();
    auto *headings = qobject_cast<EventListHeader *>(list->horizontalHeader());
    QVERIFY(headings);
    list->setColumnWidth(column, width);
    list->sortBy(sorted ? column : -1, Qt::AscendingOrder);
    const QString heading = list->list()->heading(column);

    // The start of the heading stays, the rest gives way to "…".
    const QString shown = headings->shownHeading(column);
    QCOMPARE(shown != heading, cut);
    if (cut) {
        QVERIFY2(shown.endsWith(u'…'), qPrintable(shown));
        QVERIFY2(heading.startsWith(shown.chopped(1)), qPrintable(shown));
    }

    // Drawn from the left edge of its column, the sort arrow or not.
    const QImage drawn = headings->grab().toImage();
    const int left = headings->sectionViewportPosition(column);
    int firstInk = -1;
    for (int x = left; x < left + width && firstInk < 0; ++x) {
        for (int y = drawn.height() / 4; y < drawn.height() * 3 / 4; ++y) {
            if (qGray(drawn.pixel(x, y)) < 100) {
                firstInk = x - left;
                break;
            }
        }
    }
    QVERIFY(firstInk >= 0);
    QVERIFY2(firstInk <= 8, qPrintable(QString::number(firstInk)));
}

void TestWindow1::sortArrowTakesOnlyItsWidth_data()
{
    QTest::addColumn<int>("column");
    QTest::newRow("Line No") << int(LineNo);
    QTest::newRow("Summary") << int(Summary);
    QTest::newRow("Attendees") << int(Attendees);
}

void TestWindow1::sortArrowTakesOnlyItsWidth()
{
    QFETCH(int, column);
    list(QStringLiteral("work.ics"), allShown);
    EventListView *list = m_window->Listbox1();
    auto *headings = qobject_cast<EventListHeader *>(list->horizontalHeader());
    QVERIFY(headings);
    const QString heading = list->list()->heading(column);
    const auto shownAt = [&](int width, bool sorted) {
        list->setColumnWidth(column, width);
        list->sortBy(sorted ? column : -1, Qt::AscendingOrder);
        return headings->shownHeading(column);
    };

    // The narrowest width at which the heading reads whole without an arrow.
    int whole = 10;
    while (whole < 400 && shownAt(whole, false) != heading)
        ++whole;
    QVERIFY(whole < 400);
    QStyleOptionHeader option;
    option.initFrom(headings);
    option.state |= QStyle::State_Horizontal;
    option.rect = QRect(0, 0, whole, headings->height());
    option.sortIndicator = QStyleOptionHeader::SortDown;
    const int arrow =
        headings->style()->subElementRect(QStyle::SE_HeaderArrow, &option, headings).width();
    QVERIFY(arrow > 0);

    // Sorted, it needs exactly the arrow's width more.
    QCOMPARE(shownAt(whole + arrow, true), heading);
    QVERIFY(shownAt(whole + arrow - 1, true).endsWith(u'…'));

    // Drawn: the text stands where it stands unsorted, and the arrow appears
    // in the arrow's width at the right end of the column, and only there.
    const int width = whole + arrow;
    const int left = headings->sectionViewportPosition(column);
    shownAt(width, false);
    const QImage plain = headings->grab().toImage();
    shownAt(width, true);
    const QImage sorted = headings->grab().toImage();
    int firstChange = -1;
    for (int x = left; x < left + width && firstChange < 0; ++x) {
        for (int y = 0; y < plain.height(); ++y) {
            if (plain.pixel(x, y) != sorted.pixel(x, y)) {
                firstChange = x - left;
                break;
            }
        }
    }
    QVERIFY2(firstChange >= width - arrow - 2, qPrintable(QString::number(firstChange)));
}

void TestWindow1::sortedHeadingReadsWholeAtTheListsWidth()
{
    // "Summary" at the width that the list gives it for nine-letter
    // summaries, sorted by it: the heading and its arrow fit.
    list(QStringLiteral("nine.ics"), allShown);
    EventListView *list = m_window->Listbox1();
    auto *headings = qobject_cast<EventListHeader *>(list->horizontalHeader());
    QVERIFY(headings);
    QCOMPARE(list->columnWidth(Summary), 72);
    list->sortBy(Summary, Qt::AscendingOrder);
    QCOMPARE(headings->shownHeading(Summary), QStringLiteral("Summary"));
}

void TestWindow1::headingClickSorts()
{
    list(QStringLiteral("work.ics"), allShown);
    QHeaderView *headings = m_window->Listbox1()->horizontalHeader();
    const auto click = [headings](int section) {
        QTest::mouseClick(headings->viewport(), Qt::LeftButton, {},
                          QPoint(headings->sectionViewportPosition(section) + 10, 5));
    };
    click(Summary);
    QCOMPARE(app().sortCol, int(Summary));
    QCOMPARE(column(Summary), (QStringList{"Alpha", "beta", "gamma"}));
    QCOMPARE(headings->sortIndicatorSection(), int(Summary));
    click(Summary);
    QCOMPARE(column(Summary), (QStringList{"gamma", "beta", "Alpha"}));
    click(FromDate);
    QCOMPARE(app().sortCol, int(FromDate));
    QCOMPARE(column(Summary), (QStringList{"gamma", "Alpha", "beta"}));
    click(FromDate);
    QCOMPARE(column(Summary), (QStringList{"beta", "Alpha", "gamma"}));
    // A rebuild sorts by the recorded column again, ascending.
    QTest::mouseClick(m_window->cbLocation(), Qt::LeftButton);
    QCOMPARE(app().sortCol, int(FromDate));
    QCOMPARE(column(Summary), (QStringList{"gamma", "Alpha", "beta"}));
    QCOMPARE(headings->sortIndicatorOrder(), Qt::AscendingOrder);
    QTest::mouseClick(m_window->cbLocation(), Qt::LeftButton);
}

void TestWindow1::sortedColumnAfterHidingColumns_data()
{
    QTest::addColumn<QList<qint64>>("shown");
    QTest::addColumn<int>("sortCol");
    QTest::addColumn<QStringList>("summaries");
    QTest::addColumn<int>("indicator");

    // Without "From date" and "Start at", list column 2 is "End at".
    QList<qint64> noStart = allShown;
    noStart[FromDate] = 0;
    noStart[StartAt] = 0;
    QTest::newRow("third list column is End at")
        << noStart << 2 << QStringList{"gamma", "Alpha", "beta"} << 2;
    QTest::newRow("sorted column beyond the shown: file order")
        << shownColumns({Summary, Hours}) << 5 << QStringList{"beta", "Alpha", "gamma"} << -1;
    QTest::newRow("hours by value")
        << shownColumns({Summary, Hours}) << 1 << QStringList{"beta", "Alpha", "gamma"} << 1;
    QTest::newRow("summary") << shownColumns({Summary, Hours}) << 0
                             << QStringList{"Alpha", "beta", "gamma"} << 0;
}

void TestWindow1::sortedColumnAfterHidingColumns()
{
    QFETCH(QList<qint64>, shown);
    QFETCH(int, sortCol);
    QFETCH(QStringList, summaries);
    QFETCH(int, indicator);
    app().sortCol = sortCol;
    list(QStringLiteral("work.ics"), shown);
    QCOMPARE(app().sortCol, sortCol);
    const int summary = int(shown.mid(0, Summary).count(1));
    QCOMPARE(column(summary), summaries);
    QCOMPARE(m_window->Listbox1()->horizontalHeader()->sortIndicatorSection(), indicator);
}

void TestWindow1::exportsWithoutRows_data()
{
    QTest::addColumn<QPushButton *>("button");
    QTest::newRow("Export to CSV...") << Window1::instance()->btnExportCSV();
    QTest::newRow("Export to MySQL") << Window1::instance()->btnExportMySQL();
}

void TestWindow1::exportsWithoutRows()
{
    QFETCH(QPushButton *, button);
    // A period without events.
    list(QStringLiteral("work.ics"), allShown);
    app().dateFrom = Date(2030, 1, 1);
    app().ProcessFile();
    QCOMPARE(m_window->Listbox1()->list()->rowCount(), 0);
    app().MySQL = QStringList(MySQLsettingsCount);
    QString shown;
    const ModalWatch<wMessage> message([&shown](wMessage *window) {
        shown = window->StaticText1()->text();
        window->PushButton1()->click();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(message.seen());
    QCOMPARE(shown, QStringLiteral("No data to export..."));
    app().dateFrom = Date(1904, 1, 1);
}

void TestWindow1::drop_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("text");
    QTest::addColumn<QString>("listed");

    QTest::newRow("two calendars: the first")
        << QStringList{"home.ics", "work.ics"} << false << "home.ics";
    QTest::newRow("a calendar after another file")
        << QStringList{"notes.txt", "home.ics"} << false << "home.ics";
    QTest::newRow("no calendar") << QStringList{"notes.txt"} << false << "work.ics";
    QTest::newRow("text without a file") << QStringList{} << true << "work.ics";
}

void TestWindow1::drop()
{
    QFETCH(QStringList, files);
    QFETCH(bool, text);
    QFETCH(QString, listed);
    list(QStringLiteral("work.ics"), allShown);
    QMimeData object;
    QList<QUrl> urls;
    for (const QString &file : files)
        urls << QUrl::fromLocalFile(calendar(file));
    if (!urls.isEmpty())
        object.setUrls(urls);
    if (text)
        object.setText(QStringLiteral("BEGIN:VCALENDAR"));
    // As a drag brings it: entered, then dropped where it was accepted.
    QDragEnterEvent enter(QPoint(400, 200), Qt::CopyAction, &object, Qt::LeftButton, {});
    QApplication::sendEvent(m_window, &enter);
    QCOMPARE(enter.isAccepted(), listed != u"work.ics");
    QDropEvent drop(QPointF(400, 200), Qt::CopyAction, &object, Qt::LeftButton, {});
    QApplication::sendEvent(m_window, &drop);
    QCOMPARE(app().file, calendar(listed));
    // The handler itself takes no file from an object without one.
    m_window->Event_DropObject(&object);
    QCOMPARE(app().file, calendar(listed));
    QCOMPARE(m_window->windowTitle(), listed);
    QCOMPARE(m_window->Listbox1()->list()->rowCount(), 3);
}

void TestWindow1::dragIsOfferedForCalendarsOnly()
{
    const auto accepted = [this](const QMimeData &object) {
        QDragEnterEvent enter(QPoint(400, 200), Qt::CopyAction, &object, Qt::LeftButton, {});
        enter.ignore();
        QApplication::sendEvent(m_window, &enter);
        return enter.isAccepted();
    };
    QMimeData calendarFile;
    calendarFile.setUrls({QUrl::fromLocalFile(calendar(QStringLiteral("home.ics")))});
    QVERIFY(accepted(calendarFile));
    QMimeData otherFile;
    otherFile.setUrls({QUrl::fromLocalFile(calendar(QStringLiteral("notes.txt")))});
    QVERIFY(!accepted(otherFile));
    QMimeData plainText;
    plainText.setText(QStringLiteral("home.ics"));
    QVERIFY(!accepted(plainText));
}

void TestWindow1::dropIsACopy_data()
{
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<Qt::KeyboardModifiers>("keys");
    QTest::addColumn<bool>("taken");

    // Shift asks for a move.
    QTest::newRow("copy or move, a move proposed")
        << (Qt::CopyAction | Qt::MoveAction) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    QTest::newRow("copy only") << Qt::DropActions(Qt::CopyAction) << Qt::KeyboardModifiers()
                               << true;
    QTest::newRow("move only: not taken")
        << Qt::DropActions(Qt::MoveAction) << Qt::KeyboardModifiers() << false;
}

void TestWindow1::dropIsACopy()
{
    // The source learns that the file stays its own: a file manager removes a
    // file that was moved.
    QFETCH(Qt::DropActions, offered);
    QFETCH(Qt::KeyboardModifiers, keys);
    QFETCH(bool, taken);
    list(QStringLiteral("work.ics"), allShown);
    QMimeData object;
    object.setUrls({QUrl::fromLocalFile(calendar(QStringLiteral("home.ics")))});
    const QPoint at(400, 200);
    QDragEnterEvent enter(at, offered, &object, Qt::LeftButton, keys);
    QDragMoveEvent move(at, offered, &object, Qt::LeftButton, keys);
    QDropEvent drop(at, offered, &object, Qt::LeftButton, keys);
    for (QDropEvent *event :
         {static_cast<QDropEvent *>(&enter), static_cast<QDropEvent *>(&move), &drop}) {
        event->ignore();
        QApplication::sendEvent(m_window, event);
        QCOMPARE(event->isAccepted(), taken);
        if (taken)
            QCOMPARE(event->dropAction(), Qt::CopyAction);
    }
    QCOMPARE(m_window->windowTitle(),
             taken ? QStringLiteral("home.ics") : QStringLiteral("work.ics"));
}

void TestWindow1::copyRows()
{
    list(QStringLiteral("work.ics"), shownColumns({LineNo, Summary, Hours}));
    app().decSep = QStringLiteral(",");
    m_window->PopupMenu1()->setCurrentIndex(0);
    app().sortCol = 1;
    app().ProcessFile();
    // Shown: Alpha, beta, gamma.
    QApplication::setActiveWindow(m_window);
    m_window->Listbox1()->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QItemSelectionModel *selection = m_window->Listbox1()->selectionModel();
    selection->select(m_window->Listbox1()->list()->index(2, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(m_window->Listbox1()->list()->index(0, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(m_window->Listbox1(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("0002\tAlpha\t9,00\n0003\tgamma\t10,00\n"));

    MenuBar1::instance()->item(QStringLiteral("EditSelectAll"))->trigger();
    QCOMPARE(selection->selectedRows().size(), 3);
    QGuiApplication::clipboard()->clear();
    MenuBar1::instance()->item(QStringLiteral("EditCopy"))->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("0002\tAlpha\t9,00\n0001\tbeta\t1,50\n0003\tgamma\t10,00\n"));
}

void TestWindow1::copyAfterOpen_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("fromMenu"); // Select All and Copy chosen from the Edit menu

    // Qt keeps no control of the window as focused, but the keys still come
    // to it: so after a dialog whose pop-up closes once the focus has moved on.
    QTest::newRow("Qt has lost the active window") << "lost" << false;
    QTest::newRow("Qt has lost the active window, from the menu") << "lost" << true;
    QTest::newRow("no control has the focus") << "none" << false;
    QTest::newRow("a column box has the focus") << "box" << false;
    QTest::newRow("the separator has the focus, from the menu") << "separator" << true;
}

void TestWindow1::copyAfterOpen()
{
    // The first calendar's rows copied, another one opened from File > Open,
    // a row clicked, then Select All and Copy with the focus elsewhere.
    QFETCH(QString, focus);
    QFETCH(bool, fromMenu);
    app().sortCol = 0;
    list(QStringLiteral("work.ics"), shownColumns({LineNo, Summary}));
    EventListView *list = m_window->Listbox1();
    QApplication::setActiveWindow(m_window);
    list->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    const auto restore = qScopeGuard([&] {
        QApplication::setActiveWindow(m_window);
        list->setFocus();
    });
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window, Qt::Key_C, Qt::ControlModifier);
    const auto pasted = [] {
        // As another program gets them.
        return QGuiApplication::clipboard()->mimeData()->data(
            QStringLiteral("text/plain;charset=utf-8"));
    };
    QCOMPARE(pasted(), QByteArray("0001\tbeta\n0002\tAlpha\n0003\tgamma\n"));

    ModalDriver driver;
    driver.target = calendar(QStringLiteral("later.ics"));
    driver.run([this] { QTest::keyClick(m_window, Qt::Key_O, Qt::ControlModifier); });
    QCOMPARE(driver.saveDialogs, 1);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("later.ics"));
    if (focus == u"lost")
        QApplication::setActiveWindow(nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    if (focus == u"none")
        list->clearFocus();
    else if (focus == u"box")
        m_window->cbHours()->setFocus();
    else if (focus == u"separator")
        m_window->PopupMenu1()->setFocus();
    QVERIFY(QApplication::focusWidget() != list);

    const auto choose = [&](const char *item, Qt::Key key) {
        if (!fromMenu) {
            QTest::keyClick(m_window, key, Qt::ControlModifier);
            return;
        }
        // Clicked as the user does.
        QAction *menu = MenuBar1::instance()->item(QStringLiteral("EditMenu"));
        QMenuBar *bar = m_window->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu).center());
        QVERIFY(menu->menu()->isVisible());
        // Without an active window, the window system gives the open menu the
        // keyboard, and Qt the focus.
        if (focus == u"lost")
            menu->menu()->setFocus(Qt::PopupFocusReason);
        const QRect chosen =
            menu->menu()->actionGeometry(MenuBar1::instance()->item(QString::fromLatin1(item)));
        QTest::mouseClick(menu->menu(), Qt::LeftButton, {}, chosen.center());
        QVERIFY(!menu->menu()->isVisible());
    };
    choose("EditSelectAll", Qt::Key_A);
    QCOMPARE(list->selectionModel()->selectedRows().size(), 2);
    choose("EditCopy", Qt::Key_C);
    QCOMPARE(pasted(), QByteArray("0001\tdelta\n0002\tepsilon\n"));
}

ORVANEL_APP_TEST_MAIN(TestWindow1)
#include "tst_window1.moc"
