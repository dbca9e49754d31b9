#pragma once

#include "ComboBox.h"
#include "ModalDriver.h"
#include "wPrefs.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>

// Driving the preferences window as the user does.
namespace PrefsDriver {

// Opens the preferences through the menu command and runs `act` on the
// window once it shows; `act` closes it. Messages shown meanwhile are
// answered with "OK"; returns their texts.
inline QStringList withPreferences(const std::function<void(wPrefs *)> &act)
{
    ModalDriver driver;
    driver.answerOther = [&act](QWidget *window) {
        auto *prefs = qobject_cast<wPrefs *>(window);
        QVERIFY(prefs);
        act(prefs);
        if (prefs->isVisible()) {
            QTest::qFail("the preferences are still open", __FILE__, __LINE__);
            prefs->close();
        }
    };
    driver.run([] { QVERIFY(App::instance()._Preferences_Action()); });
    return driver.messages;
}

// The control of `window` that has the focus: a combo box for its text
// field, the tab panel for its tab bar.
inline QWidget *focusedControl(wPrefs *window)
{
    QWidget *focus = window->focusWidget();
    if (focus && (qobject_cast<ComboBox *>(focus->parentWidget()) ||
                  qobject_cast<QTabWidget *>(focus->parentWidget())))
        return focus->parentWidget();
    return focus;
}

// Shows the tab of `control` and gives it the focus.
inline void focus(wPrefs *window, QWidget *control)
{
    QTabWidget *tabs = window->TabPanel1();
    for (int tab = 0; tab < tabs->count(); ++tab) {
        if (tabs->widget(tab)->isAncestorOf(control))
            tabs->setCurrentIndex(tab);
    }
    // Only the active window's controls learn that they lose the focus.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    control->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(focusedControl(window), control);
}

// Replaces the text of the focused control by typing `text`; a line break is
// the Return key.
inline void retype(wPrefs *window, const QString &text)
{
    QTest::keyClick(window->focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window->focusWidget(), Qt::Key_Delete);
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        QTest::keyClicks(window->focusWidget(), lines[i]);
    }
}

// Moves the focus on with the tab key.
inline void leave(wPrefs *window)
{
    QWidget *left = focusedControl(window);
    QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(focusedControl(window) != left);
}

// Chooses row `row` of a combo box with the arrow keys.
inline void pickRow(wPrefs *window, ComboBox *box, int row)
{
    focus(window, box);
    QTest::keyClick(window->focusWidget(), Qt::Key_PageUp);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(window->focusWidget(), Qt::Key_Down);
    QCOMPARE(box->row(), row);
}

} // namespace PrefsDriver
