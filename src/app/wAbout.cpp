#include "wAbout.h"

#include "Pictures.h"
#include "ShowURL.h"
#include "TextLook.h"
#include "UpdateCheck.h"
#include "Version.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

constexpr QSize designSize(555, 427);
constexpr QPoint placardAt(20, 21);

// A multi-line, centred, grey label that cannot be selected.
QLabel *greyLabel(QWidget *parent, QRect design)
{
    auto *label = new QLabel(parent);
    label->setGeometry(design);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    setTextColor(label, QColor(0x3F, 0x3F, 0x3F));
    return label;
}

// What the program does, nine lines.
QString description()
{
    return QStringLiteral(
        "Display .ics-files exported\n"
        "from iCal or BusyCal or ...\n"
        "\n"
        "Drag or drop a .ics file on its icon, its open window or choose Open... from the "
        "File-menu.\n"
        "\n"
        "Hide/Show columns and then:\n"
        "- copy and paste the data into an invoice or spreadsheet, or\n"
        "- export the data into a CSV, or\n"
        "- export the data into a MySQL table.");
}

} // namespace

wAbout::wAbout()
{
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    setFixedSize(designSize);

    m_pushButton1 = new QPushButton(QStringLiteral("Close"), this);
    m_pushButton1->setGeometry(448, 385, 80, 20);
    m_pushButton1->setAutoDefault(false);

    m_placard1 = new QFrame(this);
    m_placard1->setGeometry(QRect(placardAt, QSize(356, 320)));
    m_placard1->setFrameStyle(QFrame::Panel | QFrame::Raised);

    // Inside the placard: design positions are the window's.
    m_staticText1 = greyLabel(m_placard1, QRect(38, 127, 318, 195).translated(-placardAt));
    m_staticText1->setText(description());
    m_label1 = greyLabel(m_placard1, QRect(40, 41, 316, 74).translated(-placardAt));

    m_staticText2 = new QLabel(QStringLiteral("Orvanel web page"), this);
    m_staticText2->setGeometry(398, 171, 130, 19);
    m_staticText2->setAlignment(Qt::AlignCenter);
    m_staticText2->setTextFormat(Qt::PlainText);
    QFont underlined = m_staticText2->font();
    underlined.setUnderline(true);
    m_staticText2->setFont(underlined);
    setTextColor(m_staticText2, QColor(0x00, 0x00, 0xFF));
    m_staticText2->setCursor(Qt::PointingHandCursor);

    m_canvas1 = new QLabel(this);
    m_canvas1->setGeometry(398, 20, 128, 128);
    m_canvas1->setFocusPolicy(Qt::NoFocus);
    m_canvas1->setPixmap(icon());

    connect(m_pushButton1, &QPushButton::clicked, this, &wAbout::PushButton1_Action);
    m_staticText2->installEventFilter(this);
}

void wAbout::Event_Open()
{
    m_label1->setText(QStringLiteral("Orvanel v") + QLatin1String(Version::shortText) +
                      QStringLiteral("\n\nFree to use, without any warranty."));
}

void wAbout::PushButton1_Action()
{
    close();
}

void wAbout::StaticText2_MouseDown()
{
    ShowURL(UpdateCheck::downloadPageUrl(UpdateCheck::configuredServer()));
}

bool wAbout::eventFilter(QObject *watched, QEvent *event)
{
    // The link takes its press, so the window stays open.
    if (watched == m_staticText2 && event->type() == QEvent::MouseButtonPress) {
        StaticText2_MouseDown();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void wAbout::mousePressEvent(QMouseEvent *event)
{
    // Reaches here from the background and from the placard, the labels and
    // the picture, which take no press of their own.
    event->accept();
    close();
}
