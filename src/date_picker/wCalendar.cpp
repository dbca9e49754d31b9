#include "wCalendar.h"

#include "MonthLayout.h"
#include "Numbers.h"
#include "PopupMenu.h"
#include "TextLook.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {

// Design sizes are in points of 1/72 inch, which are pixels here.
QFont designFont(QFont font, bool bold = false)
{
    font.setPixelSize(10);
    font.setBold(bold);
    return font;
}

// The small sans-serif face of the picker's design.
QFont smallSansSerif(bool bold = false)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    return designFont(font, bold);
}

} // namespace

wCalendar::wCalendar()
{
    setWindowTitle(QStringLiteral("Choose a Date"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    resize(213, 229);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    const QFont small = smallSansSerif();

    m_popupMonth = new PopupMenu(this);
    m_popupMonth->setObjectName(QStringLiteral("PopupMonth"));
    m_popupMonth->setGeometry(14, 13, 90, 16);
    m_popupMonth->setFont(small);
    m_popupMonth->addItems(
        {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
         QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"),
         QStringLiteral("July"), QStringLiteral("August"), QStringLiteral("September"),
         QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")});
    m_popupMonth->setCurrentIndex(0);
    connect(m_popupMonth, &PopupMenu::changed, this, [this] { PopupMonth_Change(m_popupMonth); });

    m_popupYear = new PopupMenu(this);
    m_popupYear->setObjectName(QStringLiteral("PopupYear"));
    m_popupYear->setGeometry(112, 13, 79, 16);
    m_popupYear->setFont(small);
    connect(m_popupYear, &PopupMenu::changed, this, [this] { PopupYear_Change(m_popupYear); });

    for (int k = 0; k < DayButtonCount; ++k) {
        auto *button = new QPushButton(QStringLiteral("1"), this);
        button->setObjectName(QStringLiteral("BevelButton1_%1").arg(k));
        button->setGeometry(13 + 27 * (k % 7), 61 + 23 * (k / 7), 24, 22);
        button->setFont(small);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        setTextColor(button, Qt::black, QPalette::ButtonText);
        connect(button, &QPushButton::clicked, this,
                [this, button] { BevelButton1_Action(button); });
        m_dayButtons[k] = button;
    }

    const QFont system = designFont(QApplication::font());
    m_nextButton = createPushButton(QStringLiteral(">"), 127, system);
    connect(m_nextButton, &QPushButton::clicked, this, &wCalendar::PushButton1_Action);
    m_previousButton = createPushButton(QStringLiteral("<"), 61, system);
    connect(m_previousButton, &QPushButton::clicked, this, &wCalendar::PushButton2_Action);
    m_currentButton = createPushButton(QStringLiteral("-"), 94, small);
    connect(m_currentButton, &QPushButton::clicked, this, &wCalendar::PushButton3_Action);

    const QFont bold = smallSansSerif(true);
    const char *weekdays = "SMTWTFS";
    for (int i = 0; i < 7; ++i) {
        auto *label = new QLabel(QString(QLatin1Char(weekdays[i])), this);
        label->setObjectName(QStringLiteral("StaticText1_%1").arg(i));
        label->setGeometry(13 + 27 * i, 41, 24, 16);
        label->setFont(bold);
        label->setAlignment(Qt::AlignCenter);
        const bool weekend = i == 0 || i == 6;
        setTextColor(label, weekend ? QColor(0xFF, 0x00, 0x02) : QColor(0x47, 0x50, 0xFF));
        m_weekdayLabels[i] = label;
    }
}

QPushButton *wCalendar::createPushButton(const QString &caption, int x, const QFont &font)
{
    auto *button = new QPushButton(caption, this);
    button->setGeometry(x, 200, 26, 16);
    button->setFont(font);
    // Return and Escape press none of the buttons.
    button->setAutoDefault(false);
    return button;
}

void wCalendar::Event_Open()
{
    m_popupYear->clear();
    for (int year = FirstPickerYear; year <= LastPickerYear; ++year)
        m_popupYear->addItem(QString::number(year));
}

double wCalendar::GetDate(const Date &date)
{
    whichDate = date;
    whichDate.setDay(1);
    if (whichDate.year() < FirstPickerYear)
        whichDate = Date(FirstPickerYear, 1, 1, date.hour(), date.minute(), date.second());
    else if (whichDate.year() > LastPickerYear)
        whichDate = Date(LastPickerYear, 12, 1, date.hour(), date.minute(), date.second());
    update();

    double chosen = date.totalSeconds();
    m_chosen = &chosen;
    exec(); // deletes the window once it has closed
    return chosen;
}

void wCalendar::update()
{
    // Setting a row that changes runs that pop-up's handler, which calls
    // update again; the nesting ends once both rows are right.
    m_popupMonth->setCurrentIndex(whichDate.month() - 1);
    m_popupYear->setCurrentIndex(whichDate.year() - FirstPickerYear);

    const MonthLayout layout(whichDate.year(), whichDate.month(), whichDate.dayOfWeek());
    for (int k = 0; k < DayButtonCount; ++k) {
        const int day = layout.dayOfButton(k);
        if (day > 0)
            m_dayButtons[k]->setText(QString::number(day));
        m_dayButtons[k]->setVisible(day > 0);
    }
}

void wCalendar::PopupMonth_Change(PopupMenu *popup)
{
    whichDate.setMonth(popup->currentIndex() + 1);
    update();
}

void wCalendar::PopupYear_Change(PopupMenu *popup)
{
    whichDate.setYear(leadingInteger(popup->currentText()));
    update();
}

void wCalendar::BevelButton1_Action(QPushButton *button)
{
    whichDate.setDay(leadingInteger(button->text()));
    if (m_chosen)
        *m_chosen = whichDate.totalSeconds();
    accept();
}

void wCalendar::PushButton1_Action()
{
    const int month = m_popupMonth->currentIndex() + 1;
    const qint64 year = leadingInteger(m_popupYear->currentText());
    if (month == 12 && year < LastPickerYear) {
        // The year first, then the month: the view passes through December
        // of the next year.
        m_popupYear->setCurrentIndex(m_popupYear->currentIndex() + 1);
        m_popupMonth->setCurrentIndex(0);
    } else if (month < 12) {
        m_popupMonth->setCurrentIndex(m_popupMonth->currentIndex() + 1);
    }
}

void wCalendar::PushButton2_Action()
{
    const int month = m_popupMonth->currentIndex() + 1;
    const qint64 year = leadingInteger(m_popupYear->currentText());
    if (month == 1 && year > FirstPickerYear) {
        m_popupYear->setCurrentIndex(m_popupYear->currentIndex() - 1);
        m_popupMonth->setCurrentIndex(11);
    } else if (month > 1) {
        m_popupMonth->setCurrentIndex(m_popupMonth->currentIndex() - 1);
    }
}

void wCalendar::PushButton3_Action()
{
    whichDate = Date::now();
    whichDate.setDay(1);
    update();
}
