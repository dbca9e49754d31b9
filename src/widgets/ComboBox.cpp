#include "ComboBox.h"

#include <QLineEdit>
#include <limits>

ComboBox::ComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // Only an exact row name chooses that row when typing ends.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setMaxLength(std::numeric_limits<int>::max());
}

int ComboBox::row() const
{
    const int current = currentIndex();
    return current >= 0 && itemText(current) == currentText() ? current : -1;
}

void ComboBox::setRow(int row)
{
    setCurrentIndex(row >= 0 && row < count() ? row : -1);
}
