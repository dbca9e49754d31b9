#include "PopupMenu.h"

#include <QAbstractItemModel>

PopupMenu::PopupMenu(QWidget *parent) : QComboBox(parent)
{
    // QComboBox hooked its own handlers to the model first, so ours see the
    // row set change around its emissions.
    QAbstractItemModel *rows = model();
    connect(rows, &QAbstractItemModel::rowsAboutToBeInserted, this, &PopupMenu::rowsChanging);
    connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, &PopupMenu::rowsChanging);
    connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, &PopupMenu::rowsChanging);
    connect(rows, &QAbstractItemModel::rowsInserted, this, &PopupMenu::rowsChanged);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &PopupMenu::rowsChanged);
    connect(rows, &QAbstractItemModel::modelReset, this, &PopupMenu::rowsChanged);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (m_rowsChanging || row == m_selected)
            return;
        m_selected = row;
        if (row >= 0)
            emit changed();
    });
}

void PopupMenu::rowsChanging()
{
    m_rowsChanging = true;
}

void PopupMenu::rowsChanged()
{
    // QComboBox selects the first row added to a menu without a selection; a
    // pop-up menu keeps none until a row is chosen, so that choosing the
    // first row is a change like any other.
    if (m_selected < 0 && currentIndex() >= 0)
        setCurrentIndex(-1);
    m_rowsChanging = false;
    m_selected = currentIndex();
}
