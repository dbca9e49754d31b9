#pragma once

#include <QComboBox>

// A combo box: rows to choose from and, besides, a text that the user may
// type instead. Typing completes nothing and adds no row.
class ComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboBox(QWidget *parent = nullptr);

    // The chosen row, or -1 when none is chosen or the text is not that row's
    // (the user typed a text).
    int row() const;
    // Chooses `row`; a row the box does not have chooses none.
    void setRow(int row);
    QString text() const { return currentText(); }
    void setText(const QString &text) { setEditText(text); }
};
