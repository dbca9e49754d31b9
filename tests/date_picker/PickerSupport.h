#pragma once

#include "Date.h"
#include "ModalWatch.h"
#include "wCalendar.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

// Helpers for tests that drive the date picker as its user would.
namespace PickerSupport {

// "2024-05-20 14:37:12", to compare moments readably.
inline QString momentText(const Date &date)
{
    return date.sqlDate() + QStringLiteral(" %1:%2:%3")
                                .arg(date.hour(), 2, 10, QLatin1Char('0'))
                                .arg(date.minute(), 2, 10, QLatin1Char('0'))
                                .arg(date.second(), 2, 10, QLatin1Char('0'));
}

// The month on display as the pop-up menus show it: "May 2024".
inline QString shownMonth(wCalendar *picker)
{
    return picker->PopupMonth()->currentText() + u' ' + picker->PopupYear()->currentText();
}

// Does each step in turn: ">", "<", "-", "year 2030", "month 3" (choosing in
// the pop-up menus), "day 20" (pressing that day's button), "escape", "close"
// (the close box).
inline void perform(wCalendar *picker, const QStringList &steps)
{
    for (const QString &step : steps) {
        const QString argument = step.section(u' ', 1);
        if (step == u'>') {
            QTest::mouseClick(picker->PushButton1(), Qt::LeftButton);
        } else if (step == u'<') {
            QTest::mouseClick(picker->PushButton2(), Qt::LeftButton);
        } else if (step == u'-') {
            QTest::mouseClick(picker->PushButton3(), Qt::LeftButton);
        } else if (step.startsWith(QStringLiteral("year "))) {
            picker->PopupYear()->setCurrentText(argument);
        } else if (step.startsWith(QStringLiteral("month "))) {
            picker->PopupMonth()->setCurrentIndex(argument.toInt() - 1);
        } else if (step.startsWith(QStringLiteral("day "))) {
            QPushButton *day = nullptr;
            for (int k = 0; k < 37 && !day; ++k) {
                if (!picker->BevelButton1(k)->isHidden() &&
                    picker->BevelButton1(k)->text() == argument)
                    day = picker->BevelButton1(k);
            }
            QVERIFY2(day, qPrintable(QStringLiteral("no day button shows ") + argument));
            QTest::mouseClick(day, Qt::LeftButton);
        } else if (step == QStringLiteral("escape")) {
            QTest::keyClick(picker, Qt::Key_Escape);
        } else if (step == QStringLiteral("close")) {
            picker->close();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
}

// An answer for a ModalWatch<wCalendar>: `drive`, then the close box when
// `drive` left the picker open, which is how it is left without a choice.
inline std::function<void(wCalendar *)> thenClose(std::function<void(wCalendar *)> drive)
{
    return [drive](wCalendar *picker) {
        const QPointer<wCalendar> open = picker;
        drive(picker);
        if (open)
            open->close();
    };
}

} // namespace PickerSupport
