#pragma once

#include "Date.h"
#include "MonthLayout.h"
#include "PopupMenu.h"
#include "WindowInstance.h"

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;

// The date picker: a modal month view over the years 1904 to 2099, asked
// through GetDate.
class wCalendar : public WindowInstance<wCalendar, QDialog>
{
    Q_OBJECT

public:
    wCalendar();

    void Event_Open();

    // Shows the month of `date` modally and returns the total seconds of the
    // day chosen, at the time of day of `date` (or of the "-" press). Closing
    // the window without choosing a day returns `date` itself.
    double GetDate(const Date &date);

    // Shows the month of whichDate on the pop-up menus and the day buttons.
    // (Hides QWidget::update, which nothing here needs.)
    void update();

    PopupMenu *PopupMonth() const { return m_popupMonth; }
    PopupMenu *PopupYear() const { return m_popupYear; }
    QPushButton *BevelButton1(int index) const { return m_dayButtons.at(index); }
    QPushButton *PushButton1() const { return m_nextButton; }
    QPushButton *PushButton2() const { return m_previousButton; }
    QPushButton *PushButton3() const { return m_currentButton; }
    QLabel *StaticText1(int index) const { return m_weekdayLabels.at(index); }

    void PopupMonth_Change(PopupMenu *popup);
    void PopupYear_Change(PopupMenu *popup);
    void BevelButton1_Action(QPushButton *button);
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();

private:
    QPushButton *createPushButton(const QString &caption, int x, const QFont &font);

    // The first day of the month on display, at the time of day to return.
    Date whichDate;
    // Where GetDate waits for the answer: the window deletes itself on closing.
    double *m_chosen = nullptr;

    PopupMenu *m_popupMonth;
    PopupMenu *m_popupYear;
    std::array<QPushButton *, DayButtonCount> m_dayButtons;
    QPushButton *m_nextButton;
    QPushButton *m_previousButton;
    QPushButton *m_currentButton;
    std::array<QLabel *, 7> m_weekdayLabels;
};
