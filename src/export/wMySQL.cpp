#include "wMySQL.h"

#include "AppContext.h"
#include "ChosenValues.h"
#include "Cursor.h"
#include "LockLayout.h"
#include "PopupMenu.h"
#include "TextLook.h"
#include "ValueList.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QColor headerColor(0x03, 0x2E, 0x6C);

} // namespace

wMySQL::wMySQL()
{
    setWindowTitle(QStringLiteral("Untitled"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(600, 442);

    m_tabPanel1 = new QTabWidget(this);
    m_tabPanel1->setGeometry(20, 11, 560, 375);
    auto *page = new QWidget;
    m_tabPanel1->addTab(page, QStringLiteral("MySQL Extra Data"));
    // Design places on the tab are the window's.
    auto *tab = new LockLayout(page, m_tabPanel1->size());
    tab->setWindowOrigin(true);

    m_label9 = new QLabel(QStringLiteral("Column Description"));
    tab->add(m_label9, {144, 49, 133, 20});
    m_label9->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(m_label9, headerColor, QPalette::WindowText, TextStates::Enabled);
    Label9_Open();
    m_label8 = new QLabel(QStringLiteral("MySQL Data"));
    tab->add(m_label8, {298, 49, 133, 20});
    m_label8->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColor(m_label8, headerColor, QPalette::WindowText, TextStates::Enabled);
    Label8_Open();

    m_separator1 = new QFrame;
    m_separator1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    // The line keeps its design height; the frame would shrink it to its own.
    m_separator1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    tab->add(m_separator1, {40, 62, 520, 20});

    for (int i = 0; i < 3; ++i) {
        const int y = 80 + 25 * i;
        auto *label = new QLabel(QStringLiteral("Untitled"));
        tab->add(label, {40, y, 237, 20});
        label->setObjectName(QStringLiteral("MySQLExtraF%1").arg(i + 1));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setTextFormat(Qt::PlainText);
        // A field without a description greys its label the style's way.
        setTextColor(label, Qt::black, QPalette::WindowText, TextStates::Enabled);
        m_extraLabels[i] = label;
        auto *popup = new PopupMenu;
        tab->add(popup, {298, y, 262, 20});
        popup->setObjectName(QStringLiteral("MySQLExtraPopup%1").arg(i + 1));
        m_extraPopups[i] = popup;
    }
    connect(m_extraPopups[0], &PopupMenu::changed, this, &wMySQL::MySQLExtraPopup1_Change);
    connect(m_extraPopups[1], &PopupMenu::changed, this, &wMySQL::MySQLExtraPopup2_Change);

    m_btnPrefCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnPrefCancel->setGeometry(20, 402, 80, 20);
    m_btnPrefCancel->setAutoDefault(false);
    connect(m_btnPrefCancel, &QPushButton::clicked, this, &wMySQL::btnPrefCancel_Action);
    m_btnExportMySQL = new QPushButton(QStringLiteral("Export to MySQL"), this);
    m_btnExportMySQL->setGeometry(460, 402, 120, 20);
    m_btnExportMySQL->setAutoDefault(false);
    connect(m_btnExportMySQL, &QPushButton::clicked, this, &wMySQL::btnExportMySQL_Action);
}

void wMySQL::Event_Open()
{
    fillList(1);
}

void wMySQL::setPopup2()
{
    fillList(2);
}

void wMySQL::setPopup3()
{
    fillList(3);
}

PlaceholderIds wMySQL::placeholderIds(int list) const
{
    const auto chosen = [](const PopupMenu *popup) -> std::optional<QString> {
        const QString text = popup->currentText();
        if (text.isEmpty())
            return std::nullopt;
        return rowId(text);
    };
    PlaceholderIds ids;
    if (list > 1)
        ids.f1 = chosen(m_extraPopups[0]);
    if (list > 2)
        ids.f2 = chosen(m_extraPopups[1]);
    return ids;
}

void wMySQL::fillList(int list)
{
    const int i = list - 1;
    AppContext &state = app();
    // A slow server keeps the window waiting for its answer.
    Cursor::showWait();
    const ValueListFill fill = fillValueList(list, state.MySQLmatch.value(MatchExtraField1 + i),
                                             state.connectionSettings(), placeholderIds(list));
    Cursor::showArrow();
    if (fill.connected) {
        QLabel *label = m_extraLabels[i];
        PopupMenu *popup = m_extraPopups[i];
        popup->clear();
        if (!fill.inUse) {
            label->setEnabled(false);
            popup->setEnabled(false);
        }
        label->setText(fill.description);
        popup->addItems(fill.rows);
        // Selecting a row, unlike adding rows, runs the chain.
        if (!fill.rows.isEmpty())
            popup->setCurrentIndex(0);
    }
    if (!fill.message.isEmpty())
        state.showMessage(fill.message);
}

void wMySQL::btnPrefCancel_Action()
{
    reject();
}

void wMySQL::btnExportMySQL_Action()
{
    std::array<ExtraFieldChoice, 3> choices;
    for (int i = 0; i < 3; ++i)
        choices[i] = {m_extraLabels[i]->isEnabled(), m_extraPopups[i]->currentText()};
    AppContext &state = app();
    storeChosenValues(state.MySQLmatch, choices);
    accept();
    state.ExportDataMySQL();
}

void wMySQL::MySQLExtraPopup2_Change()
{
    setPopup3();
}

void wMySQL::MySQLExtraPopup1_Change()
{
    setPopup2();
    setPopup3();
}

void wMySQL::Label9_Open()
{
    makeBold(m_label9);
}

void wMySQL::Label8_Open()
{
    makeBold(m_label8);
}
