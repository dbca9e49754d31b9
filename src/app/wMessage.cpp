#include "wMessage.h"

#include "AppContext.h"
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

    m_canvas1 = new QLabel(this);
    m_canvas1->setGeometry(20, 24, 64, 64);
    // Takes no input; a disabled label would grey the icon.
    m_canvas1->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_canvas1->setPixmap(iconklein());

    m_staticText1 = new QLabel(this);
    m_staticText1->setGeometry(107, 24, 318, labelHeight);
    m_staticText1->setWordWrap(true);
    m_staticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_staticText1->setTextFormat(Qt::PlainText);

    m_pushButton1 = new QPushButton(QStringLiteral("OK"), this);
    m_pushButton1->setGeometry(345, 108, 80, 20);
    m_pushButton1->setDefault(true);
    connect(m_pushButton1, &QPushButton::clicked, this, &wMessage::PushButton1_Action);

    m_pushButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    m_pushButton2->setGeometry(253, 108, 80, 20);
    m_pushButton2->setAutoDefault(false);
    m_pushButton2->setEnabled(false);
    m_pushButton2->setVisible(false);
    connect(m_pushButton2, &QPushButton::clicked, this, &wMessage::PushButton2_Action);
}

void wMessage::setText(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    m_staticText1->setText(shown);
    const int extra = qMax(0, m_staticText1->heightForWidth(m_staticText1->width()) - labelHeight);
    m_staticText1->resize(m_staticText1->width(), labelHeight + extra);
    m_pushButton1->move(m_pushButton1->x(), 108 + extra);
    m_pushButton2->move(m_pushButton2->x(), 108 + extra);
    setFixedSize(designWidth, designHeight + extra);
}

void wMessage::offerCancel()
{
    m_pushButton2->setVisible(true);
    m_pushButton2->setEnabled(true);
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
    return !m_pushButton2->isHidden() && m_pushButton2->isEnabled();
}

void wMessage::reject()
{
    // The close box and Escape answer a question with "Cancel"; a plain
    // message keeps the last answer.
    if (isQuestion())
        app().msgOK = 0;
    QDialog::reject();
}
