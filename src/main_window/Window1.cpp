#include "Window1.h"

#include "AppContext.h"
#include "CalendarCache.h"
#include "DateRange.h"
#include "FileTypes.h"
#include "LockLayout.h"
#include "MenuBar1.h"
#include "PopupMenu.h"
#include "WindowWidth.h"
#include "wCalendar.h"
#include "wMySQL.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <new>
#include <utility>

namespace {

constexpr QSize designSize(873, 561);
constexpr QPoint groupBoxAt(20, 446);

QLineEdit *periodField()
{
    auto *field = new QLineEdit;
    field->setReadOnly(true);
    return field;
}

// What the user is told when the list could not do `what` for lack of memory.
QString lackedMemory(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), CalendarCache::notEnoughMemory());
}

} // namespace

Window1::Window1()
{
    MenuBar1::instance()->newMenuBar(this);
    setWindowTitle(QStringLiteral("Untitled"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    auto *content = new QWidget;
    setCentralWidget(content);
    auto *layout = new LockLayout(content, designSize);
    const auto all = LockLayout::Left | LockLayout::Top | LockLayout::Right | LockLayout::Bottom;

    m_listbox1 = new EventListView;
    m_listbox1->setObjectName(QStringLiteral("Listbox1"));
    m_listbox1->setEnabled(false);
    layout->add(m_listbox1, {20, 46, 833, 388}, all);
    connect(m_listbox1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &Window1::headingClicked);
    connect(m_listbox1, &EventListView::copyLackedMemory, this,
            [] { app().showMessage(lackedMemory("The selected rows could not be copied")); });

    m_label1 = new QLabel(QStringLiteral("Show entries from date"));
    layout->add(m_label1, {20, 14, 154, 20});
    m_label2 = new QLabel(QStringLiteral("To date"));
    layout->add(m_label2, {391, 14, 54, 20});

    m_groupBox1 = new QGroupBox(QStringLiteral("Show / Export columns"));
    layout->add(m_groupBox1, {groupBoxAt, QSize(833, 95)}, LockLayout::Left | LockLayout::Bottom);
    // Inside the group box: design positions are the window's, locked to the box.
    const auto place = [this](QWidget *control, QRect design) {
        control->setParent(m_groupBox1);
        control->setGeometry(design.translated(-groupBoxAt));
    };
    const auto addColumnBox = [&](int column, const QString &caption, QRect design) {
        auto *box = new QCheckBox(caption);
        box->setChecked(true);
        place(box, design);
        m_columnBoxes[column] = box;
        connect(box, &QCheckBox::clicked, this, [this, column] { columnBox_Action(column); });
    };
    addColumnBox(LineNo, QStringLiteral("Line No"), {33, 476, 75, 20});
    addColumnBox(FromDate, QStringLiteral("From date"), {127, 476, 90, 20});
    addColumnBox(StartAt, QStringLiteral("Time start"), {127, 505, 90, 20});
    addColumnBox(EndAt, QStringLiteral("Time end"), {239, 505, 86, 20});
    addColumnBox(ToDate, QStringLiteral("To date"), {239, 476, 77, 20});
    addColumnBox(Hours, QStringLiteral("Hours"), {577, 505, 65, 20});
    addColumnBox(Description, QStringLiteral("Description"), {345, 505, 100, 20});
    addColumnBox(Summary, QStringLiteral("Summary"), {345, 476, 100, 20});

    m_popupMenu1 = new PopupMenu;
    m_popupMenu1->addItems({QStringLiteral(","), QStringLiteral(".")});
    m_popupMenu1->setCurrentIndex(0);
    place(m_popupMenu1, {33, 504, 54, 20});
    connect(m_popupMenu1, &PopupMenu::changed, this, &Window1::PopupMenu1_Change);

    addColumnBox(Categories, QStringLiteral("Categories"), {461, 476, 100, 20});
    addColumnBox(Location, QStringLiteral("Location"), {461, 505, 100, 20});
    addColumnBox(Attendees, QStringLiteral("Attendees"), {577, 476, 95, 20});

    m_btnExportCSV = new QPushButton(QStringLiteral("Export to CSV..."));
    place(m_btnExportCSV, {720, 474, 120, 20});
    connect(m_btnExportCSV, &QPushButton::clicked, this, &Window1::btnExportCSV_Action);
    m_btnExportMySQL = new QPushButton(QStringLiteral("Export to MySQL"));
    place(m_btnExportMySQL, {720, 507, 120, 20});
    connect(m_btnExportMySQL, &QPushButton::clicked, this, &Window1::btnExportMySQL_Action);

    m_editDateFrom = periodField();
    layout->add(m_editDateFrom, {179, 13, 130, 22});
    m_editDateTo = periodField();
    layout->add(m_editDateTo, {453, 13, 130, 22});
    m_pushButton2 = new QPushButton(QStringLiteral("..."));
    layout->add(m_pushButton2, {318, 14, 34, 20});
    connect(m_pushButton2, &QPushButton::clicked, this, &Window1::PushButton2_Action);
    m_pushButton3 = new QPushButton(QStringLiteral("..."));
    layout->add(m_pushButton3, {592, 14, 34, 20});
    connect(m_pushButton3, &QPushButton::clicked, this, &Window1::PushButton3_Action);

    // Focus moves from the list through the group box to the period.
    const QList<QWidget *> focusOrder = {
        m_listbox1,     cbLineNo(),   cbDateF(),     cbTimeF(),      cbTimeT(),
        cbDateT(),      cbHours(),    cbDescr(),     cbSummary(),    m_popupMenu1,
        cbCategories(), cbLocation(), cbAttendees(), m_btnExportCSV, m_btnExportMySQL,
        m_editDateFrom, m_editDateTo, m_pushButton2, m_pushButton3};
    for (qsizetype i = 1; i < focusOrder.size(); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);

    resize(designSize.width(), designSize.height() + menuBar()->sizeHint().height());
    show();
}

void Window1::Event_Open()
{
    app().setDateRange();
    m_acceptedTypes = FileTypes::All();
    setAcceptDrops(true);
    m_popupMenu1->setCurrentIndex(app().decSep == u',' ? 0 : 1);
    for (int column = 0; column < EventColumnCount; ++column)
        m_columnBoxes[column]->setChecked(app().isShown(column));
}

void Window1::showList(EventList list, int sortColumn)
{
    if (!list.hasFile) {
        m_listbox1->list()->setList(std::move(list));
        return;
    }
    const QString widths = list.widthsText;
    const int totalWidth = list.totalWidth;
    m_listbox1->setList(std::move(list), sortColumn);
    m_listbox1->setColumnWidths(widths);
    m_listbox1->setEnabled(true);
    fitWidth(totalWidth);
}

void Window1::fitWidth(int totalWidth)
{
    const QRect available = screen()->availableGeometry();
    const int frameWidth = frameGeometry().width() - width();
    const WindowWidth rule{width(), designSize.width(), available.width() - frameWidth,
                           bool(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))};
    const int wanted = rule.afterRebuild(totalWidth);
    if (wanted == width())
        return;
    resize(wanted, height());
    // A window widened past the screen's right edge moves back into view.
    const int overhang = x() + frameWidth + wanted - (available.x() + available.width());
    if (overhang > 0)
        move(std::max(available.x(), x() - overhang), y());
}

void Window1::showPeriod(const Date &from, const Date &to)
{
    m_editDateFrom->setText(from.abbreviatedDate());
    m_editDateTo->setText(to.abbreviatedDate());
}

void Window1::showTitle(const QString &title)
{
    setWindowTitle(title);
}

bool Window1::Listbox1_SortColumn(int column)
{
    app().sortCol = column;
    return false;
}

void Window1::headingClicked(int column)
{
    const qint64 sortedBy = app().sortCol;
    if (Listbox1_SortColumn(column))
        return;
    bool sorted = true;
    try {
        m_listbox1->sortBy(column, m_listbox1->horizontalHeader()->sortIndicatorOrder());
    } catch (const std::bad_alloc &) {
        sorted = false;
    }
    if (!sorted) {
        // The rows stay sorted as they were, and so does the setting.
        app().sortCol = sortedBy;
        app().showMessage(lackedMemory("The list could not be sorted"));
    }
}

void Window1::columnBox_Action(int column)
{
    QCheckBox *box = m_columnBoxes[column];
    const qint64 shown = std::exchange(app().colStatus[column], box->isChecked() ? 1 : 0);
    // The list did not fit: the box and its setting say what it still shows.
    if (!app().rebuildList()) {
        app().colStatus[column] = shown;
        box->setChecked(shown > 0);
    }
}

void Window1::PopupMenu1_Change()
{
    if (m_puttingBack)
        return;
    const QString before = std::exchange(app().decSep, m_popupMenu1->currentText());
    if (!app().rebuildList()) {
        app().decSep = before;
        const QScopedValueRollback puttingBack(m_puttingBack, true);
        m_popupMenu1->setCurrentIndex(before == u',' ? 0 : 1);
    }
}

void Window1::btnExportCSV_Action()
{
    if (m_listbox1->list()->rowCount() > 0)
        app().ExportDataCSV();
    else
        app().showMessage(QStringLiteral("No data to export..."));
}

void Window1::btnExportMySQL_Action()
{
    AppContext &state = app();
    if (m_listbox1->list()->rowCount() <= 0) {
        state.showMessage(QStringLiteral("No data to export..."));
        return;
    }
    // Without a column for the first extra field there is no value to choose.
    if (MatchEntry::hasNoColumn(state.MySQLmatch.value(MatchExtraField1))) {
        state.ExportDataMySQL();
        return;
    }
    if (const QString problem = state.chkMySQL(state.connectionSettings(), true);
        !problem.isEmpty())
        state.showMessage(problem);
    else
        wMySQL::instance()->exec(); // exports from its own button
}

void Window1::PushButton2_Action()
{
    AppContext &state = app();
    const Date from = state.dateFrom;
    const Date to = state.dateTo;
    setPeriodStart(wCalendar::instance()->GetDate(state.dateFrom), state.dateFrom, state.dateTo);
    listPeriod(from, to);
}

void Window1::PushButton3_Action()
{
    AppContext &state = app();
    const Date from = state.dateFrom;
    const Date to = state.dateTo;
    setPeriodEnd(wCalendar::instance()->GetDate(state.dateTo), state.dateFrom, state.dateTo);
    listPeriod(from, to);
}

void Window1::listPeriod(const Date &from, const Date &to)
{
    AppContext &state = app();
    showPeriod(state.dateFrom, state.dateTo);
    // The list did not fit: the period is the one that it still shows.
    if (!state.rebuildList()) {
        state.dateFrom = from;
        state.dateTo = to;
        showPeriod(state.dateFrom, state.dateTo);
    }
}

QStringList Window1::droppedFiles(const QMimeData *object) const
{
    if (!object || !object->hasUrls() || m_acceptedTypes.isEmpty())
        return {};
    return FileTypes::filesOfTypes(m_acceptedTypes, object->urls());
}

void Window1::Event_DropObject(const QMimeData *object)
{
    const QStringList files = droppedFiles(object);
    if (files.isEmpty())
        return;
    app().listArrivedFile(files.constFirst());
}

void Window1::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
        // As the list's own key: a list without a file takes none.
        static_cast<QObject *>(m_listbox1)->event(event);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool Window1::takeAsCopy(QDropEvent *event) const
{
    // A move would tell the source that the file is ours now, and a file
    // manager may then remove it.
    if (!(event->possibleActions() & Qt::CopyAction) || droppedFiles(event->mimeData()).isEmpty())
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void Window1::dragEnterEvent(QDragEnterEvent *event)
{
    takeAsCopy(event);
}

void Window1::dragMoveEvent(QDragMoveEvent *event)
{
    takeAsCopy(event);
}

void Window1::dropEvent(QDropEvent *event)
{
    if (takeAsCopy(event))
        Event_DropObject(event->mimeData());
}
