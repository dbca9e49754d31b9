/*
 * Runs one action while a watch answers every modal window that shows during it, whatever its
 * class. Each window is sorted by class: a file dialog, then QMessageBox, then wMessage, then
 * answerOther, and any other window fails the test.
 */
#include "ModalDriver.h"

#include "ModalWatch.h"
#include "wMessage.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

void ModalDriver::run(const std::function<void()> &action)
{
    // The watch lives only for the action's call, so a window that opens after run returns goes
    // unanswered.
    const ModalWatch<> watch([this](QWidget *window) { answer(window); }, ModalWatch<>::Every);
    action();
}

void ModalDriver::answer(QWidget *window)
{
    if (auto *dialog = qobject_cast<QFileDialog *>(window)) {
        ++saveDialogs;
        // This is read from inside the dialog's own event loop, so it shows the cursor state while
        // the dialog is up.
        cursorInSaveDialog = QGuiApplication::overrideCursor() != nullptr;
        if (inspectSaveDialog)
            inspectSaveDialog(dialog);
        if (target.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(target);
            static_cast<QDialog *>(dialog)->accept();
        }
    } else if (auto *question = qobject_cast<QMessageBox *>(window)) {
        ++replaceQuestions;
        question->button(QMessageBox::Yes)->click();
    } else if (auto *message = qobject_cast<wMessage *>(window)) {
        messages.append(message->StaticText1()->text());
        message->PushButton1()->click();
    } else if (answerOther) {
        answerOther(window);
    } else {
        // qFail only records the failure; closing the window lets the action's modal loop return
        // so the test can go on.
        QTest::qFail(qPrintable(QStringLiteral("unexpected modal window %1")
                                    .arg(QString::fromLatin1(window->metaObject()->className()))),
                     __FILE__, __LINE__);
        window->close();
    }
}
