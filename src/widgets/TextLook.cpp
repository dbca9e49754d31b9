#include "TextLook.h"

#include <QWidget>

void setTextColor(QWidget *control, const QColor &color, QPalette::ColorRole role)
{
    QPalette palette = control->palette();
    palette.setColor(role, color);
    control->setPalette(palette);
}

void makeBold(QWidget *control)
{
    QFont font = control->font();
    font.setBold(true);
    control->setFont(font);
}
