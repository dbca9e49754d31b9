#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QFileDialog;

// Answers the modal windows that one action opens, in the order they come:
// the save dialog (choosing `target`, or cancelling when it is empty), the
// question whether to replace a file (yes), the message window (OK,
// keeping its text), and any other window through `answerOther`.
class ModalDriver : public QObject
{
    Q_OBJECT

public:
    QString target;
    // Called with the save dialog before it is answered.
    std::function<void(QFileDialog *)> inspectSaveDialog;
    // Answers any other modal window; without it such a window fails the test.
    std::function<void(QWidget *)> answerOther;

    QStringList messages;
    int saveDialogs = 0;
    int replaceQuestions = 0;
    // Whether an override cursor was set while the save dialog showed.
    bool cursorInSaveDialog = false;

    void run(const std::function<void()> &action);

private:
    void answer(QWidget *window);
};
