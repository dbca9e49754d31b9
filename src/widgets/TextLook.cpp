#include "TextLook.h"

#include <QWidget>

void setTextColor(QWidget *control, const QColor &color, QPalette::ColorRole role,
                  TextStates states)
{
    QPalette palette = control->palette();
    if (states == TextStates::All) {
        palette.setColor(role, color);
    } else {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
    }
    control->setPalette(palette);
}

void makeBold(QWidget *control)
{
    QFont font = control->font();
    font.setBold(true);
    control->setFont(font);
}
