#include "Window1.h"

#include "App.h"
#include "FileTypes.h"
#include "LockLayout.h"
#include "MenuBar1.h"
#include "PopupMenu.h"
#include "wCalendar.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>

namespace {

constexpr QSize designSize(873, 561);
constexpr QPoint groupBoxAt(20, 446);

QLineEdit *periodField()
{
    auto *field = new QLineEdit;
    field->setReadOnly(true);
    return field;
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

    Listbox1 = new EventListView;
    Listbox1->setObjectName(QStringLiteral("Listbox1"));
    Listbox1->setEnabled(false);
    layout->add(Listbox1, {20, 46, 833, 388}, all);
    connect(Listbox1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!Listbox1_SortColumn(column))
            Listbox1->sortBy(column, Listbox1->horizontalHeader()->sortIndicatorOrder());
    });

    Label1 = new QLabel(QStringLiteral("Show entries from date"));
    layout->add(Label1, {20, 14, 154, 20});
    Label2 = new QLabel(QStringLiteral("To date"));
    layout->add(Label2, {391, 14, 54, 20});

    GroupBox1 = new QGroupBox(QStringLiteral("Show / Export columns"));
    layout->add(GroupBox1, {groupBoxAt, QSize(833, 95)}, LockLayout::Left | LockLayout::Bottom);
    // Inside the group box: design positions are the window's, locked to the box.
    const auto place = [this](QWidget *control, QRect design) {
        control->setParent(GroupBox1);
        control->setGeometry(design.translated(-groupBoxAt));
    };
    const auto columnBox = [&](QCheckBox *&box, int column, const QString &caption, QRect design) {
        box = new QCheckBox(caption);
        box->setChecked(true);
        place(box, design);
        m_columnBoxes[column] = box;
        connect(box, &QCheckBox::clicked, this, [this, column] { columnBox_Action(column); });
    };
    columnBox(cbLineNo, LineNo, QStringLiteral("Line No"), {33, 476, 75, 20});
    columnBox(cbDateF, FromDate, QStringLiteral("From date"), {127, 476, 90, 20});
    columnBox(cbTimeF, StartAt, QStringLiteral("Time start"), {127, 505, 90, 20});
    columnBox(cbTimeT, EndAt, QStringLiteral("Time end"), {239, 505, 86, 20});
    columnBox(cbDateT, ToDate, QStringLiteral("To date"), {239, 476, 77, 20});
    columnBox(cbHours, Hours, QStringLiteral("Hours"), {577, 505, 65, 20});
    columnBox(cbDescr, Description, QStringLiteral("Description"), {345, 505, 100, 20});
    columnBox(cbSummary, Summary, QStringLiteral("Summary"), {345, 476, 100, 20});

    PopupMenu1 = new PopupMenu;
    PopupMenu1->addItems({QStringLiteral(","), QStringLiteral(".")});
    PopupMenu1->setCurrentIndex(0);
    place(PopupMenu1, {33, 504, 54, 20});
    connect(PopupMenu1, &PopupMenu::changed, this, &Window1::PopupMenu1_Change);

    columnBox(cbCategories, Categories, QStringLiteral("Categories"), {461, 476, 100, 20});
    columnBox(cbLocation, Location, QStringLiteral("Location"), {461, 505, 100, 20});
    columnBox(cbAttendees, Attendees, QStringLiteral("Attendees"), {577, 476, 95, 20});

    btnExportCSV = new QPushButton(QStringLiteral("Export to CSV..."));
    place(btnExportCSV, {720, 474, 120, 20});
    connect(btnExportCSV, &QPushButton::clicked, this, &Window1::btnExportCSV_Action);
    btnExportMySQL = new QPushButton(QStringLiteral("Export to MySQL"));
    place(btnExportMySQL, {720, 507, 120, 20});
    connect(btnExportMySQL, &QPushButton::clicked, this, &Window1::btnExportMySQL_Action);

    editDateFrom = periodField();
    layout->add(editDateFrom, {179, 13, 130, 22});
    editDateTo = periodField();
    layout->add(editDateTo, {453, 13, 130, 22});
    PushButton2 = new QPushButton(QStringLiteral("..."));
    layout->add(PushButton2, {318, 14, 34, 20});
    connect(PushButton2, &QPushButton::clicked, this, &Window1::PushButton2_Action);
    PushButton3 = new QPushButton(QStringLiteral("..."));
    layout->add(PushButton3, {592, 14, 34, 20});
    connect(PushButton3, &QPushButton::clicked, this, &Window1::PushButton3_Action);

    // Focus moves from the list through the group box to the period.
    const QList<QWidget *> focusOrder = {Listbox1,    cbLineNo,     cbDateF,        cbTimeF,
                                         cbTimeT,     cbDateT,      cbHours,        cbDescr,
                                         cbSummary,   PopupMenu1,   cbCategories,   cbLocation,
                                         cbAttendees, btnExportCSV, btnExportMySQL, editDateFrom,
                                         editDateTo,  PushButton2,  PushButton3};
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
    PopupMenu1->setCurrentIndex(app().decSep == u',' ? 0 : 1);
    for (int column = 0; column < EventColumnCount; ++column)
        m_columnBoxes[column]->setChecked(app().colStatus.value(column) > 0);
}

bool Window1::Listbox1_SortColumn(int column)
{
    app().sortCol = column;
    return false;
}

void Window1::columnBox_Action(int column)
{
    app().colStatus[column] = m_columnBoxes[column]->isChecked() ? 1 : 0;
    app().ProcessFile();
}

void Window1::PopupMenu1_Change()
{
    app().decSep = PopupMenu1->currentText();
    app().ProcessFile();
}

void Window1::btnExportCSV_Action()
{
    if (Listbox1->list()->rowCount() > 0)
        app().ExportDataCSV();
    else
        app().showMessage(QStringLiteral("No data to export..."));
}

void Window1::btnExportMySQL_Action()
{
    if (Listbox1->list()->rowCount() <= 0)
        app().showMessage(QStringLiteral("No data to export..."));
}

void Window1::PushButton2_Action()
{
    App &state = app();
    state.dateFrom.setTotalSeconds(wCalendar::instance()->GetDate(state.dateFrom));
    state.dateFrom.setTime(0, 0, 0);
    editDateFrom->setText(state.dateFrom.abbreviatedDate());
    if (state.dateFrom.totalSeconds() > state.dateTo.totalSeconds()) {
        // The last day of the first day's month: month + 1, day 0.
        state.dateTo = Date(state.dateFrom.year(), state.dateFrom.month(), 1);
        state.dateTo.setMonth(state.dateTo.month() + 1);
        state.dateTo.setDay(state.dateTo.day() - 1);
        state.dateTo.setTime(23, 59, 59);
        editDateTo->setText(state.dateTo.abbreviatedDate());
    }
    state.ProcessFile();
}

void Window1::PushButton3_Action()
{
    App &state = app();
    state.dateTo.setTotalSeconds(wCalendar::instance()->GetDate(state.dateTo));
    state.dateTo.setTime(23, 59, 59);
    editDateTo->setText(state.dateTo.abbreviatedDate());
    if (state.dateFrom.totalSeconds() > state.dateTo.totalSeconds()) {
        state.dateFrom = Date(state.dateTo.year(), state.dateTo.month(), 1);
        editDateFrom->setText(state.dateFrom.abbreviatedDate());
    }
    state.ProcessFile();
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
    app().file = files.constFirst();
    app().ProcessFile();
}

void Window1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Window1::dragMoveEvent(QDragMoveEvent *event)
{
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Window1::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    Event_DropObject(event->mimeData());
}
