#pragma once

#include "WindowInstance.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The about window: name and version, what the program does, its icon and
// a link to the product's web page. "Close" or a press on the background
// closes it.
class wAbout : public WindowInstance<wAbout, QDialog>
{
    Q_OBJECT

public:
    wAbout();
    void Event_Open();

    QPushButton *PushButton1() const { return m_pushButton1; }
    QFrame *Placard1() const { return m_placard1; }
    QLabel *StaticText1() const { return m_staticText1; }
    QLabel *Label1() const { return m_label1; }
    QLabel *StaticText2() const { return m_staticText2; }
    QLabel *Canvas1() const { return m_canvas1; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void PushButton1_Action();
    void StaticText2_MouseDown();

    QPushButton *m_pushButton1;
    QFrame *m_placard1;
    QLabel *m_staticText1;
    QLabel *m_label1;
    QLabel *m_staticText2;
    QLabel *m_canvas1;
};
