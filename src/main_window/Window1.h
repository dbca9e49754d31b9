#pragma once

#include "EventListView.h"
#include "WindowInstance.h"

#include <QMainWindow>
#include <array>

class PopupMenu;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;

// The main window: the period, the event list of the current calendar file,
// the column choices, the separator and the exports.
class Window1 : public WindowInstance<Window1, QMainWindow>
{
    Q_OBJECT

public:
    Window1();
    void Event_Open();

    EventListView *Listbox1;
    QLabel *Label1;
    QLabel *Label2;
    QGroupBox *GroupBox1;
    QCheckBox *cbLineNo;
    QCheckBox *cbDateF;
    QCheckBox *cbTimeF;
    QCheckBox *cbTimeT;
    QCheckBox *cbDateT;
    QCheckBox *cbHours;
    QCheckBox *cbDescr;
    QCheckBox *cbSummary;
    PopupMenu *PopupMenu1;
    QCheckBox *cbCategories;
    QCheckBox *cbLocation;
    QCheckBox *cbAttendees;
    QPushButton *btnExportCSV;
    QPushButton *btnExportMySQL;
    QLineEdit *editDateFrom;
    QLineEdit *editDateTo;
    QPushButton *PushButton2;
    QPushButton *PushButton3;

    // The check box of each EventColumn.
    QCheckBox *columnBox(int column) const { return m_columnBoxes.at(column); }

    bool Listbox1_SortColumn(int column);
    // One handler for the eleven column check boxes: `column` is the box's EventColumn.
    void columnBox_Action(int column);
    void PopupMenu1_Change();
    void btnExportCSV_Action();
    void btnExportMySQL_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    void Event_DropObject(const QMimeData *object);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QStringList droppedFiles(const QMimeData *object) const;

    std::array<QCheckBox *, EventColumnCount> m_columnBoxes{};
    // The document types whose files a drop may bring; none until Event_Open.
    QString m_acceptedTypes;
};
