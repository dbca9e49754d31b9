#pragma once

#include "ModalWatch.h"
#include "wMessage.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <functional>

// Answers every message window with "OK" while it lives and keeps their
// texts; `look`, when given, sees each window before it is answered.
class MessageAnswers
{
public:
    explicit MessageAnswers(std::function<void(wMessage *)> look = {})
        : m_watch(
              [this, look](wMessage *message) {
                  if (look)
                      look(message);
                  texts.append(message->StaticText1()->text());
                  message->PushButton1()->click();
              },
              ModalWatch<wMessage>::Every)
    {}

    QString joined() const { return texts.join(u'|'); }

    QStringList texts;

private:
    ModalWatch<wMessage> m_watch;
};

// Quits the event loop, as quitting the program does, and returns the messages that
// showed meanwhile, joined by "|".
inline QString messagesAtQuit()
{
    const MessageAnswers quit;
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();
    return quit.joined();
}
