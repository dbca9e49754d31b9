#pragma once

#include <QComboBox>

// A pop-up menu whose `changed` runs whenever its selected row changes, by
// the user or by code, but never while rows are added or removed (QComboBox
// itself reports those as changes too). Rows added to a menu without a
// selected row leave it without one.
class PopupMenu : public QComboBox
{
    Q_OBJECT

public:
    explicit PopupMenu(QWidget *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    void rowsChanging();
    void rowsChanged();

    int m_selected = -1;
    bool m_rowsChanging = false;
};
