#pragma once

#include "Date.h"
#include "EventColumn.h"
#include "EventListView.h"
#include "MainWindowView.h"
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
// the column choices, the separator and the exports. Its handlers write the
// shared state and call the application; what the list shows comes back
// through MainWindowView.
class Window1 : public WindowInstance<Window1, QMainWindow>, public MainWindowView
{
    Q_OBJECT

public:
    Window1();
    void Event_Open();

    void showList(EventList list, int sortColumn) override;
    void showPeriod(const Date &from, const Date &to) override;
    void showTitle(const QString &title) override;
    const EventListModel &listModel() const override { return *m_listbox1->list(); }

    EventListView *Listbox1() const { return m_listbox1; }
    QLabel *Label1() const { return m_label1; }
    QLabel *Label2() const { return m_label2; }
    QGroupBox *GroupBox1() const { return m_groupBox1; }
    // The check box of each EventColumn.
    QCheckBox *columnBox(int column) const { return m_columnBoxes.at(column); }
    QCheckBox *cbLineNo() const { return columnBox(LineNo); }
    QCheckBox *cbDateF() const { return columnBox(FromDate); }
    QCheckBox *cbTimeF() const { return columnBox(StartAt); }
    QCheckBox *cbDateT() const { return columnBox(ToDate); }
    QCheckBox *cbTimeT() const { return columnBox(EndAt); }
    QCheckBox *cbSummary() const { return columnBox(Summary); }
    QCheckBox *cbCategories() const { return columnBox(Categories); }
    QCheckBox *cbDescr() const { return columnBox(Description); }
    QCheckBox *cbLocation() const { return columnBox(Location); }
    QCheckBox *cbAttendees() const { return columnBox(Attendees); }
    QCheckBox *cbHours() const { return columnBox(Hours); }
    PopupMenu *PopupMenu1() const { return m_popupMenu1; }
    QPushButton *btnExportCSV() const { return m_btnExportCSV; }
    QPushButton *btnExportMySQL() const { return m_btnExportMySQL; }
    QLineEdit *editDateFrom() const { return m_editDateFrom; }
    QLineEdit *editDateTo() const { return m_editDateTo; }
    QPushButton *PushButton2() const { return m_pushButton2; }
    QPushButton *PushButton3() const { return m_pushButton3; }

    bool Listbox1_SortColumn(int column);
    // One handler for the eleven column check boxes: `column` is the box's EventColumn.
    void columnBox_Action(int column);
    void PopupMenu1_Change();
    void btnExportCSV_Action();
    void btnExportMySQL_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    // Shows the period of the state and lists it; when the list does not
    // fit, the period goes back to `from` and `to`.
    void listPeriod(const Date &from, const Date &to);
    void Event_DropObject(const QMimeData *object);

protected:
    // Copy and Select All act on the list from any control that has no use
    // for them, and when no control has the focus.
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QStringList droppedFiles(const QMimeData *object) const;
    // Accepts a drag or drop of a calendar as a copy; false, leaving it
    // ignored, for anything else or a source that offers no copy.
    bool takeAsCopy(QDropEvent *event) const;
    // Widens or narrows the window for columns that need `totalWidth` points.
    void fitWidth(int totalWidth);
    // A click on the heading of list column `column`: the rows sorted by it.
    void headingClicked(int column);

    EventListView *m_listbox1;
    QLabel *m_label1;
    QLabel *m_label2;
    QGroupBox *m_groupBox1;
    std::array<QCheckBox *, EventColumnCount> m_columnBoxes{};
    PopupMenu *m_popupMenu1;
    QPushButton *m_btnExportCSV;
    QPushButton *m_btnExportMySQL;
    QLineEdit *m_editDateFrom;
    QLineEdit *m_editDateTo;
    QPushButton *m_pushButton2;
    QPushButton *m_pushButton3;
    // The document types whose files a drop may bring; none until Event_Open.
    QString m_acceptedTypes;
    // The separator's menu is put back after a list that did not fit.
    bool m_puttingBack = false;
};
