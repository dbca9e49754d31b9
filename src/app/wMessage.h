#pragma once

#include "WindowInstance.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;

// The message window: the small icon, the text, "OK" and, for a question,
// "Cancel". The caller reads the answer from the state's msgOK, which stays
// until the next question: 1 for "OK", 0 for "Cancel" or the close box.
class wMessage : public WindowInstance<wMessage, QDialog>
{
    Q_OBJECT

public:
    wMessage();
    void Event_Open() {}

    // Shows `text` in StaticText1, growing the window downwards when the
    // wrapped text needs more than the label's designed height; a text too
    // tall for the screen scrolls.
    void setText(const QString &text);

    // Makes the next message a question: "Cancel" shown and enabled.
    void offerCancel();

    QLabel *Canvas1() const { return m_canvas1; }
    QLabel *StaticText1() const { return m_staticText1; }
    QPushButton *PushButton1() const { return m_pushButton1; }
    QPushButton *PushButton2() const { return m_pushButton2; }

protected:
    void reject() override;

private:
    void PushButton1_Action();
    void PushButton2_Action();
    bool isQuestion() const;

    QLabel *m_canvas1;
    QScrollArea *m_textArea;
    QLabel *m_staticText1;
    QPushButton *m_pushButton1;
    QPushButton *m_pushButton2;
};
