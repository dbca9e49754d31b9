#include "wMessage.h"

#include "AppContext.h"
#include "Pictures.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QtMath>

namespace {

constexpr int designWidth = 445;
constexpr int designHeight = 148;
constexpr QRect labelDesign(107, 24, 318, 64);
// What the window takes below the label: the gap and the buttons' row.
constexpr int belowLabel = designHeight - labelDesign.bottom() - 1;

// A label that wraps at word boundaries and breaks a word that is longer
// than a line anywhere, so that a path or a server message is never cut.
class MessageLabel : public QLabel
{
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override { return layOut(width, nullptr); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        layOut(contentsRect().width(), &painter);
    }

private:
    // The height of the text at `width`; draws it when given a painter.
    int layOut(int width, QPainter *painter) const
    {
        QTextOption option(alignment());
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        qreal y = 0;
        const QStringList paragraphs = text().split(u'\n');
        for (const QString &paragraph : paragraphs) {
            QTextLayout layout(paragraph, font(), this);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout.endLayout();
            if (painter)
                layout.draw(painter, contentsRect().topLeft());
        }
        return qCeil(y);
    }
};

// The title bar and border that the desktop adds to a window's height, as a
// shown window has them; before any is shown, room for a usual title bar.
int frameHeight()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows) {
        const int frame = window->frameGeometry().height() - window->height();
        if (window->isVisible() && frame > 0)
            return frame;
    }
    return 40;
}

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

    // A text taller than the screen allows scrolls inside the window.
    m_textArea = new QScrollArea(this);
    m_textArea->setFrameShape(QFrame::NoFrame);
    m_textArea->setGeometry(labelDesign);
    m_textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textArea->setFocusPolicy(Qt::NoFocus);
    m_staticText1 = new MessageLabel;
    m_staticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_staticText1->setTextFormat(Qt::PlainText);
    m_staticText1->resize(labelDesign.size());
    m_textArea->setWidget(m_staticText1);
    m_staticText1->setAutoFillBackground(false);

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
    const int textHeight =
        std::max(labelDesign.height(), m_staticText1->heightForWidth(labelDesign.width()));
    m_staticText1->resize(labelDesign.width(), textHeight);

    // The window grows with its text, up to the screen's available height.
    const int room =
        screen()->availableGeometry().height() - frameHeight() - labelDesign.top() - belowLabel;
    const int shownHeight = std::min(textHeight, std::max(labelDesign.height(), room));
    const bool scrolls = shownHeight < textHeight;
    const int scrollBar = scrolls ? m_textArea->verticalScrollBar()->sizeHint().width() : 0;
    m_textArea->setGeometry(labelDesign.x(), labelDesign.y(), labelDesign.width() + scrollBar,
                            shownHeight);
    m_textArea->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn
                                                   : Qt::ScrollBarAlwaysOff);
    // Only a scrolling text takes the focus, so that the keys can scroll it.
    m_textArea->setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::NoFocus);
    const int extra = shownHeight - labelDesign.height();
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
