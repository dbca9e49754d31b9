#pragma once

#include <QPlainTextEdit>

// A multi-line text area: lines wrap and scroll vertically, the tab key moves
// the focus, and the selection shows only while the area has the focus.
// `lostFocus` reports that the focus moved to another control of the window;
// the window's deactivation and the area's context menu do not count.
class TextArea : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TextArea(QWidget *parent = nullptr);

Q_SIGNALS:
    void lostFocus();

protected:
    void focusOutEvent(QFocusEvent *event) override;
};
