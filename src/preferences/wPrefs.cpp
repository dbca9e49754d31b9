#include "wPrefs.h"

#include "AppContext.h"
#include "ComboBox.h"
#include "DatesAndConnection.h"
#include "LockLayout.h"
#include "PopupMenu.h"
#include "QueryTest.h"
#include "SpellChecker.h"
#include "SqlSelect.h"
#include "TextArea.h"
#include "TextLook.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr QSize designSize(600, 442);
constexpr QRect tabPanelDesign(20, 11, 560, 375);
const QColor headerColor(0x03, 0x2E, 0x6C);
const QColor errorColor(0xFF, 0x00, 0x00);

template <class Control> Control *named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

QLabel *label(const char *name, const QString &text,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *label = named(new QLabel(text), name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    return label;
}

QLabel *rightLabel(const char *name, const QString &text)
{
    return label(name, text, Qt::AlignRight | Qt::AlignVCenter);
}

QLineEdit *textField(const char *name)
{
    auto *field = named(new QLineEdit, name);
    field->setMaxLength(std::numeric_limits<int>::max());
    return field;
}

// Return presses "OK" wherever the focus is.
QPushButton *pushButton(const char *name, const QString &caption)
{
    auto *button = named(new QPushButton(caption), name);
    button->setAutoDefault(false);
    return button;
}

// One page of the tab panel; its controls take design positions in the window.
LockLayout *addPage(QTabWidget *panel, const QString &tab)
{
    auto *page = new QWidget;
    auto *layout = new LockLayout(page, tabPanelDesign.size());
    layout->setWindowOrigin(true);
    panel->addTab(page, tab);
    return layout;
}

// The two column headers of a mapping tab, the table column's on the right,
// and the line under them.
QFrame *addHeaders(LockLayout *page, QLabel *first, QRect firstDesign, QLabel *column,
                   const char *lineName)
{
    page->add(first, firstDesign);
    page->add(column, {298, 47, 133, 20});
    auto *line = named(new QFrame, lineName);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    // The line keeps its design height; the frame would shrink it to its own.
    line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    page->add(line, {40, 68, 520, 8});
    return line;
}

ChooserView viewOf(const ComboBox *chooser)
{
    return {chooser->row(), chooser->text()};
}

// Lists the chooser's rows, selects its row and shows its text; returns what
// the combo box then shows.
ChooserView fillChooser(ComboBox *box, const ColumnChooser &chooser)
{
    box->clear();
    box->addItems(chooser.rows);
    box->setRow(chooser.shownRow());
    box->setText(chooser.text);
    return viewOf(box);
}

} // namespace

wPrefs::wPrefs()
{
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(designSize);
    auto *layout = new LockLayout(this, designSize);

    m_btnPrefOk = named(new QPushButton(QStringLiteral("OK")), "btnPrefOk");
    m_btnPrefOk->setDefault(true);
    layout->add(m_btnPrefOk, {500, 403, 80, 20}, LockLayout::Right | LockLayout::Bottom);
    connect(m_btnPrefOk, &QPushButton::clicked, this, &wPrefs::btnPrefOk_Action);
    m_btnPrefCancel = pushButton("btnPrefCancel", QStringLiteral("Cancel"));
    layout->add(m_btnPrefCancel, {20, 403, 80, 20}, LockLayout::Left | LockLayout::Bottom);
    connect(m_btnPrefCancel, &QPushButton::clicked, this, &wPrefs::btnPrefCancel_Action);
    m_tabPanel1 = named(new QTabWidget, "TabPanel1");
    layout->add(m_tabPanel1, tabPanelDesign,
                LockLayout::Left | LockLayout::Top | LockLayout::Right | LockLayout::Bottom);

    // The "Dates" tab.
    LockLayout *dates = addPage(m_tabPanel1, QStringLiteral("Dates"));
    m_label26 = rightLabel("Label26", QStringLiteral("Default startup date range"));
    dates->add(m_label26, {103, 78, 174, 20});
    m_prefDateRangePopup = named(new PopupMenu, "prefDateRangePopup");
    m_prefDateRangePopup->addItems({QStringLiteral("Current month"), QStringLiteral("Last month"),
                                    QStringLiteral("Today until end in ICS-file"),
                                    QStringLiteral("Begin in ICS-file up to today"),
                                    QStringLiteral("Begin and end in ICS-file")});
    m_prefDateRangePopup->setCurrentIndex(0);
    dates->add(m_prefDateRangePopup, {298, 79, 262, 20});

    // The "MySQL Connection" tab.
    LockLayout *connection = addPage(m_tabPanel1, QStringLiteral("MySQL Connection"));
    struct ConnectionRow
    {
        QLabel *wPrefs::*label;
        const char *labelName;
        const char *caption;
        QLineEdit *wPrefs::*field;
        const char *fieldName;
        int width;
    };
    const ConnectionRow connectionRows[] = {
        {&wPrefs::m_label1, "Label1", "Server (IP-address or Domain name)",
         &wPrefs::m_prefMySQLserver, "prefMySQLserver", 272},
        {&wPrefs::m_label2, "Label2", "Port", &wPrefs::m_prefMySQLport, "prefMySQLport", 73},
        {&wPrefs::m_label3, "Label3", "Username", &wPrefs::m_prefMySQLuser, "prefMySQLuser", 272},
        {&wPrefs::m_label4, "Label4", "Password", &wPrefs::m_prefMySQLpass, "prefMySQLpass", 272},
        {&wPrefs::m_label5, "Label5", "Existing database", &wPrefs::m_prefMySQLdb, "prefMySQLdb",
         272},
        {&wPrefs::m_label6, "Label6", "Existing table", &wPrefs::m_prefMySQLtable, "prefMySQLtable",
         272},
    };
    for (int i = 0; i < int(std::size(connectionRows)); ++i) {
        const int y = 75 + 27 * i;
        this->*connectionRows[i].label =
            rightLabel(connectionRows[i].labelName, QString::fromLatin1(connectionRows[i].caption));
        connection->add(this->*connectionRows[i].label, {52, y, 228, 20});
        this->*connectionRows[i].field = textField(connectionRows[i].fieldName);
        connection->add(this->*connectionRows[i].field, {287, y, connectionRows[i].width, 22});
    }
    m_prefMySQLserver->setText(QStringLiteral("127.0.0.1"));
    m_prefMySQLport->setText(QStringLiteral("3306"));
    m_prefMySQLport->setPlaceholderText(QStringLiteral("3306"));
    m_prefMySQLpass->setEchoMode(QLineEdit::Password);
    m_btnMySQLtest = pushButton("btnMySQLtest", QStringLiteral("Test connection"));
    connection->add(m_btnMySQLtest, {224, 252, 124, 20});
    connect(m_btnMySQLtest, &QPushButton::clicked, this, &wPrefs::btnMySQLtest_Action);
    m_infoMySQLerror = label("infoMySQLerror", QString(), Qt::AlignLeft | Qt::AlignTop);
    m_infoMySQLerror->setWordWrap(true);
    setTextColor(m_infoMySQLerror, errorColor);
    connection->add(m_infoMySQLerror, {224, 288, 335, 43});

    // The "Database Field Mapping" tab.
    LockLayout *mapping = addPage(m_tabPanel1, QStringLiteral("Database Field Mapping"));
    m_label7 = rightLabel("Label7", QStringLiteral("Orvanel Column"));
    m_label8 = label("Label8", QStringLiteral("MySQL Column"));
    m_separator1 = addHeaders(mapping, m_label7, {144, 47, 133, 20}, m_label8, "Separator1");
    struct MappingRow
    {
        const char *label;
        const char *caption;
        const char *chooser;
    };
    const std::array<MappingRow, MappingForm::columnEntries.size()> rows = {{
        {"Label9", "Line No", "prefPopup0"},
        {"Label11", "Time start", "prefPopup2"},
        {"Label13", "Time end", "prefPopup4"},
        {"Label14", "Summary", "prefPopup5"},
        {"Label16", "Categories", "prefPopup6"},
        {"Label15", "Description", "prefPopup7"},
        {"Label17", "Location", "prefPopup8"},
        {"Label18", "Attendees", "prefPopup9"},
        {"Label19", "Hours", "prefPopup10"},
    }};
    for (size_t i = 0; i < rows.size(); ++i) {
        const int y = 80 + 25 * int(i);
        m_rowLabels[i] = rightLabel(rows[i].label, QString::fromLatin1(rows[i].caption));
        mapping->add(m_rowLabels[i], {144, y, 133, 20});
        m_columnPopups[i] = named(new ComboBox, rows[i].chooser);
        mapping->add(m_columnPopups[i], {298, y - 1, 262, 20});
    }
    m_label20 = rightLabel("Label20", QStringLiteral("Unit"));
    mapping->add(m_label20, {146, 304, 42, 20});
    m_prefUnit = named(new ComboBox, "prefUnit");
    m_prefUnit->addItems({QStringLiteral("H"), QStringLiteral("Hrs"), QStringLiteral("Hours"),
                          QString(), QStringLiteral("h"), QStringLiteral("hrs"),
                          QStringLiteral("hours")});
    m_prefUnit->setRow(0);
    mapping->add(m_prefUnit, {198, 304, 80, 20});
    m_prefPopup11 = named(new ComboBox, "prefPopup11");
    mapping->add(m_prefPopup11, {298, 304, 262, 20});
    m_prefCheckID = named(
        new QCheckBox(QStringLiteral("Use implicit decimals for Hours (1.50 is stored as 150)")),
        "prefCheckID");
    mapping->add(m_prefCheckID, {169, 344, 391, 20});

    // The "Extra Database Fields" tab.
    LockLayout *extra = addPage(m_tabPanel1, QStringLiteral("Extra Database Fields"));
    m_label22 = label("Label22", QStringLiteral("Orvanel Field Description"));
    m_label21 = label("Label21", QStringLiteral("MySQL Column"));
    m_separator2 = addHeaders(extra, m_label22, {40, 47, 246, 20}, m_label21, "Separator2");
    const char *const extraNames[MappingForm::extraFieldCount][5] = {
        {"prefExtraF1", "prefExtraPopup1", "Label23", "prefExtraData1", "prefExtraB1"},
        {"prefExtraF2", "prefExtraPopup2", "Label24", "prefExtraData2", "prefExtraB2"},
        {"prefExtraF3", "prefExtraPopup3", "Label25", "prefExtraData3", "prefExtraB3"},
    };
    // One checker for the three areas: a word ignored in one is ignored in
    // all of them while the window lives.
    auto *spelling = new SpellChecker(QLocale::system(), this);
    for (int n = 0; n < MappingForm::extraFieldCount; ++n) {
        const int y0 = 80 + 100 * n;
        const int field = n + 1;
        m_extraDescriptions[n] = textField(extraNames[n][0]);
        extra->add(m_extraDescriptions[n], {40, y0, 246, 22});
        m_extraPopups[n] = named(new ComboBox, extraNames[n][1]);
        extra->add(m_extraPopups[n], {298, y0, 262, 20});
        m_extraDataLabels[n] = label(extraNames[n][2], QStringLiteral("Static Data or MySQL query"),
                                     Qt::AlignRight | Qt::AlignTop);
        m_extraDataLabels[n]->setWordWrap(true);
        setTextColor(m_extraDataLabels[n], headerColor);
        extra->add(m_extraDataLabels[n], {40, y0 + 31, 246, 20});
        m_extraData[n] = named(new TextArea, extraNames[n][3]);
        extra->add(m_extraData[n], {298, y0 + 31, 262, 56});
        m_extraData[n]->setSpellChecker(spelling);
        connect(m_extraData[n], &TextArea::lostFocus, this,
                [this, field] { prefExtraData_LostFocus(field); });
        m_extraTestButtons[n] = pushButton(extraNames[n][4], QStringLiteral("Test"));
        extra->add(m_extraTestButtons[n], {206, y0 + 63, 80, 20});
        connect(m_extraTestButtons[n], &QPushButton::clicked, this,
                [this, field] { prefExtraB_Action(field); });
    }

    for (QLabel *header : {m_label7, m_label8, m_label21, m_label22}) {
        setTextColor(header, headerColor);
        header_Open(header);
    }

    // Focus moves through the tabs' controls in their design order, then to
    // the buttons below the panel.
    QList<QWidget *> focusOrder = {m_tabPanel1,     m_prefDateRangePopup, m_prefMySQLserver,
                                   m_prefMySQLport, m_prefMySQLuser,      m_prefMySQLpass,
                                   m_prefMySQLdb,   m_prefMySQLtable,     m_btnMySQLtest};
    for (ComboBox *chooser : m_columnPopups)
        focusOrder.append(chooser);
    focusOrder << m_prefUnit << m_prefPopup11 << m_prefCheckID;
    for (int n = 0; n < MappingForm::extraFieldCount; ++n)
        focusOrder << m_extraDescriptions[n] << m_extraPopups[n] << m_extraData[n];
    for (QPushButton *button : m_extraTestButtons)
        focusOrder.append(button);
    focusOrder << m_btnPrefCancel << m_btnPrefOk;
    for (qsizetype i = 1; i < focusOrder.size(); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);
}

size_t wPrefs::slot(int entry)
{
    const auto &entries = MappingForm::columnEntries;
    return size_t(std::find(entries.begin(), entries.end(), entry) - entries.begin());
}

ComboBox *wPrefs::prefPopup(int entry) const
{
    return entry == MatchHoursUnit ? m_prefPopup11 : m_columnPopups.at(slot(entry));
}

void wPrefs::header_Open(QLabel *label)
{
    makeBold(label);
}

void wPrefs::Event_Open()
{
    setgetMySQL(QStringLiteral("G"));
    m_infoMySQLerror->setText(app().chkMySQL(app().connectionSettings(), true));
    showPassword();
    setPopupMenus();
}

void wPrefs::btnPrefOk_Action()
{
    AppContext &state = app();
    const qint64 period = periodOfRow(m_prefDateRangePopup->currentIndex());
    const bool periodChanged = state.dateRange != period;
    state.dateRange = period;
    setgetMySQL(QStringLiteral("S"));
    state.Preferences(QStringLiteral("S"));
    accept();
    if (periodChanged) {
        // The period shown stays when its list does not fit; the default
        // period chosen is taken all the same.
        const Date from = state.dateFrom;
        const Date to = state.dateTo;
        state.setDateRange();
        state.listPeriod(from, to);
    }
}

void wPrefs::btnPrefCancel_Action()
{
    reject();
}

void wPrefs::btnMySQLtest_Action()
{
    // The typed connection settings hold only for the check, and the shared
    // ones stay untouched; the mapping is taken over.
    takeMapping();
    MySqlSettings settings = shownConnection();
    if (!m_prefMySQLpass->isModified())
        settings.password = app().connectionSettings().password;
    const QString result = app().chkMySQL(settings, true);
    showPassword();
    if (result.isEmpty()) {
        m_infoMySQLerror->setText(QStringLiteral("Connection successful!"));
        setPopupMenus();
    } else {
        m_infoMySQLerror->setText(result);
    }
}

MySqlSettings wPrefs::shownConnection() const
{
    return typedConnection({m_prefMySQLserver->text(), m_prefMySQLport->text(),
                            m_prefMySQLuser->text(), m_prefMySQLpass->text(), m_prefMySQLdb->text(),
                            m_prefMySQLtable->text()});
}

void wPrefs::showPassword()
{
    // A password typed here stays as typed.
    const QString password = app().mySql().password;
    if (!m_prefMySQLpass->isModified() && m_prefMySQLpass->text() != password)
        m_prefMySQLpass->setText(password);
}

void wPrefs::setgetMySQL(const QString &mode)
{
    AppContext &state = app();
    if (mode != u"S") {
        const MySqlSettings stored = state.mySql();
        m_prefMySQLserver->setText(stored.server);
        m_prefMySQLport->setText(stored.port);
        m_prefMySQLuser->setText(stored.user);
        m_prefMySQLpass->setText(stored.password);
        m_prefMySQLdb->setText(stored.database);
        m_prefMySQLtable->setText(stored.table);
        return;
    }

    // The password is the settings file's to decide: a password typed here
    // is handed to it; an untouched field keeps the one in use, which the
    // keyring may have given since the window opened.
    MySqlSettings settings = shownConnection();
    const QString typed = std::exchange(settings.password, state.mySql().password);
    state.setMySql(settings);
    if (m_prefMySQLpass->isModified())
        state.takeTypedPassword(typed);
    takeMapping();
}

void wPrefs::takeMapping()
{
    MappingForm form = m_filled;
    for (size_t i = 0; i < form.columns.size(); ++i)
        form.columns[i].take(m_columnViews[i], viewOf(m_columnPopups[i]));
    form.unitColumn.take(m_unitColumnView, viewOf(m_prefPopup11));
    form.unit = m_prefUnit->text();
    form.implicitDecimals = m_prefCheckID->isChecked();
    for (int n = 0; n < MappingForm::extraFieldCount; ++n) {
        ExtraFieldForm &field = form.extraFields[n];
        field.column.take(m_extraViews[n], viewOf(m_extraPopups[n]));
        field.description = m_extraDescriptions[n]->text();
        field.data = m_extraData[n]->toPlainText();
    }
    form.writeTo(app().MySQLmatch);
}

void wPrefs::setPopupMenus()
{
    const AppContext &state = app();
    const qint64 period = state.dateRange;
    m_prefDateRangePopup->setCurrentIndex(
        period >= 0 && period < m_prefDateRangePopup->count() ? int(period) : -1);

    m_filled = MappingForm::fromEntries(state.MySQLmatch, state.MySQLtable);
    for (size_t i = 0; i < m_columnPopups.size(); ++i)
        m_columnViews[i] = fillChooser(m_columnPopups[i], m_filled.columns[i]);
    m_unitColumnView = fillChooser(m_prefPopup11, m_filled.unitColumn);
    m_prefUnit->setText(m_filled.unit);
    m_prefCheckID->setChecked(m_filled.implicitDecimals);
    for (int n = 0; n < MappingForm::extraFieldCount; ++n) {
        const ExtraFieldForm &field = m_filled.extraFields[n];
        m_extraViews[n] = fillChooser(m_extraPopups[n], field.column);
        m_extraDescriptions[n]->setText(field.description);
        m_extraData[n]->setPlainText(field.data);
        showTestButton(n + 1, hasSelectPrefix(field.data));
    }
}

void wPrefs::showTestButton(int field, bool shown)
{
    QPushButton *button = prefExtraB(field);
    button->setEnabled(shown);
    button->setVisible(shown);
}

void wPrefs::prefExtraData_LostFocus(int field)
{
    TextArea *area = prefExtraData(field);
    const QString text = area->toPlainText();
    const QString trimmed = text.trimmed();
    if (trimmed != text)
        area->setPlainText(trimmed);
    showTestButton(field, isSqlSelect(trimmed));
}

void wPrefs::prefExtraB_Action(int field)
{
    // The text may have changed since the area last lost the focus: only
    // what passes the select test now is sent.
    prefExtraData_LostFocus(field);
    const QString sql = prefExtraData(field)->toPlainText();
    if (isSqlSelect(sql))
        execSQL(sql);
}

void wPrefs::execSQL(const QString &sql)
{
    const QString result = tryQuery(app().connectionSettings(), sql);
    showPassword();
    app().showMessage(result);
}
