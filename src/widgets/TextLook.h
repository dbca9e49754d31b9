#pragma once

#include <QPalette>

class QColor;
class QWidget;

// How a control's text looks where its window's design sets it apart from
// the style: a colour of its own and bold type.

// Which states of a control take a colour of its own.
enum class TextStates
{
    All,
    Enabled, // a disabled control keeps the style's colour for disabled text
};

// Gives the text of `control` (the role `role` of its palette) `color`.
void setTextColor(QWidget *control, const QColor &color,
                  QPalette::ColorRole role = QPalette::WindowText,
                  TextStates states = TextStates::All);
// Sets the text of `control` in bold type.
void makeBold(QWidget *control);
