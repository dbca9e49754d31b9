#pragma once

#include <QPalette>

class QColor;
class QWidget;

// How a control's text looks where its window's design sets it apart from
// the style: a colour of its own and bold type.

// Gives the text of `control` (the role `role` of its palette) `color` in
// every state.
void setTextColor(QWidget *control, const QColor &color,
                  QPalette::ColorRole role = QPalette::WindowText);
// Sets the text of `control` in bold type.
void makeBold(QWidget *control);
