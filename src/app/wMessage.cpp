#include "wMessage.h"

#include "App.h"
#include "Pictures.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr int designWidth = 445;
constexpr int designHeight = 148;
constexpr int labelHeight = 64;

} // namespace

wMessage::wMessage()
{
    setWindowTitle(QStringLiteral("Orvanel"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(designWidth, designHeight);

    Canvas1 = new QLabel(this);
    Canvas1->setGeometry(20, 24, 64, 64);
    // Takes no input; a disabled label would grey the icon.
    Canvas1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Canvas1->setPixmap(iconklein());

    StaticText1 = new QLabel(this);
    StaticText1->setGeometry(107, 24, 318, labelHeight);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setTextFormat(Qt::PlainText);

    PushButton1 = new QPushButton(QStringLiteral("OK"), this);
    PushButton1->setGeometry(345, 108, 80, 20);
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, &wMessage::PushButton1_Action);

    PushButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setGeometry(253, 108, 80, 20);
    PushButton2->setAutoDefault(false);
    PushButton2->setEnabled(false);
    PushButton2->setVisible(false);
    connect(PushButton2, &QPushButton::clicked, this, &wMessage::PushButton2_Action);
}

void wMessage::setText(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    StaticText1->setText(shown);
    const int extra = qMax(0, StaticText1->heightForWidth(StaticText1->width()) - labelHeight);
    StaticText1->resize(StaticText1->width(), labelHeight + extra);
    PushButton1->move(PushButton1->x(), 108 + extra);
    PushButton2->move(PushButton2->x(), 108 + extra);
    setFixedSize(designWidth, designHeight + extra);
}

void wMessage::PushButton1_Action()
{
    app().msgOK = 1;
    accept();
}

void wMessage::PushButton2_Action()
{
    app().msgOK = 0;
    QDialog::reject();
}

bool wMessage::isQuestion() const
{
    return !PushButton2->isHidden() && PushButton2->isEnabled();
}

void wMessage::reject()
{
    // The close box and Escape answer a question with "Cancel"; a plain
    // message keeps the last answer.
    if (isQuestion())
        app().msgOK = 0;
    QDialog::reject();
}
