#include "ModalDriver.h"

#include "wMessage.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

void ModalDriver::run(const std::function<void()> &action)
{
    m_running = true;
    QTimer::singleShot(0, this, &ModalDriver::poll);
    action();
    m_running = false;
}

void ModalDriver::poll()
{
    if (!m_running)
        return;
    // The next look is booked first: answering a window may open another one
    // modally before this call returns.
    QTimer::singleShot(5, this, &ModalDriver::poll);
    QWidget *window = QApplication::activeModalWidget();
    if (!window || !window->isVisible() || window->property("answered").toBool())
        return;
    window->setProperty("answered", true);

    if (auto *dialog = qobject_cast<QFileDialog *>(window)) {
        ++saveDialogs;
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
        QTest::qFail(qPrintable(QStringLiteral("unexpected modal window %1")
                                    .arg(QString::fromLatin1(window->metaObject()->className()))),
                     __FILE__, __LINE__);
        window->close();
    }
}
