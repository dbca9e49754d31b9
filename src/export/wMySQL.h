#pragma once

#include "SelectPlaceholders.h"
#include "WindowInstance.h"

#include <QDialog>
#include <array>

class PopupMenu;
class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;

// The MySQL export window: the user chooses a value for each of the three
// extra fields from its static value or its select's rows, and exports from
// here. Created for each showing and gone once closed.
class wMySQL : public WindowInstance<wMySQL, QDialog>
{
    Q_OBJECT

public:
    wMySQL();

    // Fills value list 1; selecting its first row fills lists 2 and 3.
    void Event_Open();
    // Refill value lists 2 and 3 with the ids chosen in the lists above.
    void setPopup2();
    void setPopup3();

    QPushButton *btnPrefCancel() const { return m_btnPrefCancel; }
    QPushButton *btnExportMySQL() const { return m_btnExportMySQL; }
    QTabWidget *TabPanel1() const { return m_tabPanel1; }
    QFrame *Separator1() const { return m_separator1; }
    PopupMenu *MySQLExtraPopup3() const { return m_extraPopups[2]; }
    PopupMenu *MySQLExtraPopup2() const { return m_extraPopups[1]; }
    PopupMenu *MySQLExtraPopup1() const { return m_extraPopups[0]; }
    QLabel *MySQLExtraF3() const { return m_extraLabels[2]; }
    QLabel *MySQLExtraF2() const { return m_extraLabels[1]; }
    QLabel *MySQLExtraF1() const { return m_extraLabels[0]; }
    QLabel *Label9() const { return m_label9; }
    QLabel *Label8() const { return m_label8; }

    void btnPrefCancel_Action();
    void btnExportMySQL_Action();
    void MySQLExtraPopup2_Change();
    void MySQLExtraPopup1_Change();
    void Label9_Open();
    void Label8_Open();

private:
    // One filling run of value list `list` (1 to 3).
    void fillList(int list);
    // The ids of the lists above `list` that its select may refer to.
    PlaceholderIds placeholderIds(int list) const;

    QTabWidget *m_tabPanel1;
    QLabel *m_label9;
    QLabel *m_label8;
    QFrame *m_separator1;
    std::array<QLabel *, 3> m_extraLabels{};
    std::array<PopupMenu *, 3> m_extraPopups{};
    QPushButton *m_btnPrefCancel;
    QPushButton *m_btnExportMySQL;
};
