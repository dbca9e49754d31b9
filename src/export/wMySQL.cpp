#include "wMySQL.h"

#include "AppContext.h"
#include "ChosenValues.h"
#include "Cursor.h"
#include "PopupMenu.h"
#include "ValueList.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QColor headerColor(0x03, 0x2E, 0x6C);

void makeBold(QLabel *label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

void setTextColor(QLabel *label, const QColor &color)
{
    // Only the enabled states: a disabled label takes the system's colour.
    QPalette palette = label->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, color);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
    label->setPalette(palette);
}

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
    m_tabPanel1->addTab(new QWidget, QStringLiteral("MySQL Extra Data"));

    m_label9 = onTab(new QLabel(QStringLiteral("Column Description")), {144, 49, 133, 20});
    m_label9->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(m_label9, headerColor);
    Label9_Open();
    m_label8 = onTab(new QLabel(QStringLiteral("MySQL Data")), {298, 49, 133, 20});
    m_label8->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColor(m_label8, headerColor);
    Label8_Open();

    m_separator1 = onTab(new QFrame, {40, 62, 520, 20});
    m_separator1->setFrameShape(QFrame::HLine);
    m_separator1->setFrameShadow(QFrame::Sunken);

    for (int i = 0; i < 3; ++i) {
        const int y = 80 + 25 * i;
        QLabel *label = onTab(new QLabel(QStringLiteral("Untitled")), {40, y, 237, 20});
        label->setObjectName(QStringLiteral("MySQLExtraF%1").arg(i + 1));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setTextFormat(Qt::PlainText);
        setTextColor(label, Qt::black);
        m_extraLabels[i] = label;
        PopupMenu *popup = onTab(new PopupMenu, {298, y, 262, 20});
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

template <class Control> Control *wMySQL::onTab(Control *control, QRect design)
{
    control->setParent(m_tabPanel1->widget(0));
    control->setGeometry(design);
    m_designs.append({control, design});
    return control;
}

void wMySQL::showEvent(QShowEvent *event)
{
    // Where the page sits inside the tab panel is the style's business; the
    // design gives every control's place in the window.
    const QPoint page = m_tabPanel1->widget(0)->mapTo(this, QPoint());
    for (const auto &[control, design] : std::as_const(m_designs))
        control->move(design.topLeft() - page);
    QDialog::showEvent(event);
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
                                             state.mySql(), placeholderIds(list));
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
