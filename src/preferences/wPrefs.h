#pragma once

#include "MappingForm.h"
#include "MySqlSettings.h"
#include "WindowInstance.h"

#include <QDialog>
#include <array>

class ComboBox;
class PopupMenu;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TextArea;

// The preferences window: the default period, the MySQL connection with its
// test, the column mapping and the extra database fields. It is created for
// each opening; what it keeps lives in the shared state, which its handlers
// read when it opens and write on "OK" (the mapping also on "Test
// connection"). A typed password goes to the settings file through
// AppContext::takeTypedPassword.
class wPrefs : public WindowInstance<wPrefs, QDialog>
{
    Q_OBJECT

public:
    wPrefs();

    QPushButton *btnPrefOk() const { return m_btnPrefOk; }
    QPushButton *btnPrefCancel() const { return m_btnPrefCancel; }
    QTabWidget *TabPanel1() const { return m_tabPanel1; }
    QLineEdit *prefMySQLserver() const { return m_prefMySQLserver; }
    QLabel *Label1() const { return m_label1; }
    QLabel *Label2() const { return m_label2; }
    QLineEdit *prefMySQLport() const { return m_prefMySQLport; }
    QLabel *Label3() const { return m_label3; }
    QLineEdit *prefMySQLuser() const { return m_prefMySQLuser; }
    QLabel *Label4() const { return m_label4; }
    QLineEdit *prefMySQLpass() const { return m_prefMySQLpass; }
    QLabel *Label5() const { return m_label5; }
    QLineEdit *prefMySQLdb() const { return m_prefMySQLdb; }
    QPushButton *btnMySQLtest() const { return m_btnMySQLtest; }
    QLabel *infoMySQLerror() const { return m_infoMySQLerror; }
    QLabel *Label6() const { return m_label6; }
    QLineEdit *prefMySQLtable() const { return m_prefMySQLtable; }

    QLabel *Label7() const { return m_label7; }
    QLabel *Label8() const { return m_label8; }
    // The label and the chooser of a mapping row, by the entry it edits
    // (0, 2, 4 to 10; the chooser also 11).
    QLabel *rowLabel(int entry) const { return m_rowLabels.at(slot(entry)); }
    ComboBox *prefPopup(int entry) const;
    QLabel *Label9() const { return rowLabel(0); }
    QLabel *Label11() const { return rowLabel(2); }
    QLabel *Label13() const { return rowLabel(4); }
    QLabel *Label14() const { return rowLabel(5); }
    QLabel *Label15() const { return rowLabel(7); }
    QLabel *Label16() const { return rowLabel(6); }
    QLabel *Label17() const { return rowLabel(8); }
    QLabel *Label18() const { return rowLabel(9); }
    QLabel *Label19() const { return rowLabel(10); }
    QFrame *Separator1() const { return m_separator1; }
    ComboBox *prefPopup0() const { return prefPopup(0); }
    ComboBox *prefPopup2() const { return prefPopup(2); }
    ComboBox *prefPopup4() const { return prefPopup(4); }
    ComboBox *prefPopup5() const { return prefPopup(5); }
    ComboBox *prefPopup6() const { return prefPopup(6); }
    ComboBox *prefPopup7() const { return prefPopup(7); }
    ComboBox *prefPopup8() const { return prefPopup(8); }
    ComboBox *prefPopup9() const { return prefPopup(9); }
    ComboBox *prefPopup10() const { return prefPopup(10); }
    ComboBox *prefPopup11() const { return m_prefPopup11; }
    ComboBox *prefUnit() const { return m_prefUnit; }
    QLabel *Label20() const { return m_label20; }
    QCheckBox *prefCheckID() const { return m_prefCheckID; }

    // The controls of extra field `field`, 1 to 3.
    ComboBox *prefExtraPopup(int field) const { return m_extraPopups.at(field - 1); }
    QLineEdit *prefExtraF(int field) const { return m_extraDescriptions.at(field - 1); }
    QLabel *extraDataLabel(int field) const { return m_extraDataLabels.at(field - 1); }
    TextArea *prefExtraData(int field) const { return m_extraData.at(field - 1); }
    QPushButton *prefExtraB(int field) const { return m_extraTestButtons.at(field - 1); }
    QFrame *Separator2() const { return m_separator2; }
    QLabel *Label21() const { return m_label21; }
    QLabel *Label22() const { return m_label22; }
    QLabel *Label23() const { return extraDataLabel(1); }
    QLabel *Label24() const { return extraDataLabel(2); }
    QLabel *Label25() const { return extraDataLabel(3); }
    ComboBox *prefExtraPopup1() const { return prefExtraPopup(1); }
    ComboBox *prefExtraPopup2() const { return prefExtraPopup(2); }
    ComboBox *prefExtraPopup3() const { return prefExtraPopup(3); }
    QLineEdit *prefExtraF1() const { return prefExtraF(1); }
    QLineEdit *prefExtraF2() const { return prefExtraF(2); }
    QLineEdit *prefExtraF3() const { return prefExtraF(3); }
    TextArea *prefExtraData1() const { return prefExtraData(1); }
    TextArea *prefExtraData2() const { return prefExtraData(2); }
    TextArea *prefExtraData3() const { return prefExtraData(3); }
    QPushButton *prefExtraB1() const { return prefExtraB(1); }
    QPushButton *prefExtraB2() const { return prefExtraB(2); }
    QPushButton *prefExtraB3() const { return prefExtraB(3); }

    QLabel *Label26() const { return m_label26; }
    PopupMenu *prefDateRangePopup() const { return m_prefDateRangePopup; }

    void btnPrefOk_Action();
    void btnPrefCancel_Action();
    void btnMySQLtest_Action();
    // One handler for the four column headers: each becomes bold when it opens.
    void header_Open(QLabel *label);
    // One handler for the three data areas and one for their "Test" buttons.
    void prefExtraData_LostFocus(int field);
    void prefExtraB_Action(int field);
    void Event_Open();
    // "S" takes the window's connection fields and mapping into the shared
    // state, a typed password through AppContext::takeTypedPassword; any
    // other mode shows the stored connection settings.
    void setgetMySQL(const QString &mode);
    // Shows the stored period and mapping, the choosers listing the table's
    // columns as last read.
    void setPopupMenus();
    // Tries `sql` once on the server and tells the outcome.
    void execSQL(const QString &sql);

private:
    // The position of a mapping row's entry among MappingForm::columnEntries.
    static size_t slot(int entry);
    void showTestButton(int field, bool shown);
    // The six connection fields as "OK" takes them (trimmed, the password
    // field's text as it stands).
    MySqlSettings shownConnection() const;
    // Shows the password in use in an untouched password field: the keyring
    // may have given it since the field was filled.
    void showPassword();
    // The mapping controls into MySQLmatch.
    void takeMapping();

    QPushButton *m_btnPrefOk;
    QPushButton *m_btnPrefCancel;
    QTabWidget *m_tabPanel1;
    QLineEdit *m_prefMySQLserver;
    QLabel *m_label1;
    QLabel *m_label2;
    QLineEdit *m_prefMySQLport;
    QLabel *m_label3;
    QLineEdit *m_prefMySQLuser;
    QLabel *m_label4;
    QLineEdit *m_prefMySQLpass;
    QLabel *m_label5;
    QLineEdit *m_prefMySQLdb;
    QPushButton *m_btnMySQLtest;
    QLabel *m_infoMySQLerror;
    QLabel *m_label6;
    QLineEdit *m_prefMySQLtable;
    QLabel *m_label7;
    QLabel *m_label8;
    std::array<QLabel *, MappingForm::columnEntries.size()> m_rowLabels{};
    QFrame *m_separator1;
    std::array<ComboBox *, MappingForm::columnEntries.size()> m_columnPopups{};
    ComboBox *m_prefPopup11;
    ComboBox *m_prefUnit;
    QLabel *m_label20;
    QCheckBox *m_prefCheckID;
    QFrame *m_separator2;
    QLabel *m_label21;
    QLabel *m_label22;
    std::array<ComboBox *, MappingForm::extraFieldCount> m_extraPopups{};
    std::array<QLineEdit *, MappingForm::extraFieldCount> m_extraDescriptions{};
    std::array<QLabel *, MappingForm::extraFieldCount> m_extraDataLabels{};
    std::array<TextArea *, MappingForm::extraFieldCount> m_extraData{};
    std::array<QPushButton *, MappingForm::extraFieldCount> m_extraTestButtons{};
    QLabel *m_label26;
    PopupMenu *m_prefDateRangePopup;

    // The mapping as the last fill showed it, with what each chooser showed
    // right after it: "OK" keeps the stored row of a chooser left untouched.
    MappingForm m_filled;
    std::array<ChooserView, MappingForm::columnEntries.size()> m_columnViews;
    ChooserView m_unitColumnView;
    std::array<ChooserView, MappingForm::extraFieldCount> m_extraViews;
};
