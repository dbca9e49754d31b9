#include "App.h"
#include "CsvTable.h"
#include "EventWatch.h"
#include "ModalDriver.h"
#include "PopupMenu.h"
#include "TestSupport.h"
#include "Window1.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const char smallCalendar[] = "BEGIN:VCALENDAR\r\n"
                             "BEGIN:VEVENT\r\n"
                             "DTSTART:20240515T090000\r\n"
                             "DTEND:20240515T103000\r\n"
                             "SUMMARY:Say \"hi\"\\; then leave\r\n"
                             "LOCATION:Room \"A\"\r\n"
                             "END:VEVENT\r\n"
                             "BEGIN:VEVENT\r\n"
                             "DTSTART:20240514T080000\r\n"
                             "SUMMARY:Breakfast\r\n"
                             "END:VEVENT\r\n"
                             "BEGIN:VEVENT\r\n"
                             "DTSTART:20240520T130000\r\n"
                             "DTEND:20240520T131500\r\n"
                             "SUMMARY:Call\r\n"
                             "CATEGORIES:Work,Phone\r\n"
                             "ATTENDEE;CN=Ann Lee:mailto:ann@example.org\r\n"
                             "END:VEVENT\r\n"
                             "END:VCALENDAR\r\n";

// Enough rows to overflow a small disk.
QByteArray bigCalendar()
{
    QByteArray ics = "BEGIN:VCALENDAR\r\n";
    for (int i = 0; i < 3000; ++i) {
        const QByteArray day = QByteArray::number(1 + i % 28).rightJustified(2, '0');
        ics += "BEGIN:VEVENT\r\nDTSTART:202405" + day + "T090000\r\nDTEND:202405" + day +
               "T100000\r\nSUMMARY:Meeting number " + QByteArray::number(i) +
               "\r\nDESCRIPTION:Agenda, minutes and the actions of the week\r\nEND:VEVENT\r\n";
    }
    return ics + "END:VCALENDAR\r\n";
}

const QString successful = QStringLiteral("Export to CSV successful!");

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

Window1 *window()
{
    return Window1::instance();
}

QString today()
{
    return Date::now().sqlDate();
}

} // namespace

class TestExportCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void saveDialog_data();
    void saveDialog();
    void saveDialogIsGoneBeforeWriting();
    void fileHoldsTheList_data();
    void fileHoldsTheList();
    void outcomes_data();
    void outcomes();
    void valuesAsWritten();

private:
    void showList(const QString &calendar, const QList<int> &columns);
    void exportTo(const QString &target, ModalDriver &driver);

    QString m_small;
    QString m_big;
};

void TestExportCsv::initTestCase()
{
    m_small = QDir::home().filePath(QStringLiteral("work.ics"));
    m_big = QDir::home().filePath(QStringLiteral("big.ics"));
    TestSupport::writeFile(m_small, smallCalendar);
    TestSupport::writeFile(m_big, bigCalendar());
    app().colStatus = QList<qint64>(EventColumnCount, 1);
    app().decSep = QStringLiteral(",");
    window();
}

void TestExportCsv::init()
{
    showList(m_small, {});
}

// Lists `calendar` for May 2024 with the `columns` shown (all when empty),
// in file order and with "," as the separator.
void TestExportCsv::showList(const QString &calendar, const QList<int> &columns)
{
    AppContext &state = app();
    for (int column = 0; column < EventColumnCount; ++column)
        state.colStatus[column] = columns.isEmpty() || columns.contains(column) ? 1 : 0;
    state.sortCol = 0;
    state.file = calendar;
    state.dateFrom = Date(2024, 5, 1);
    state.dateTo = Date(2024, 5, 31, 23, 59, 59);
    window()->PopupMenu1()->setCurrentIndex(0);
    state.ProcessFile();
    QVERIFY(window()->Listbox1()->model()->rowCount() > 0);
}

// Presses "Export to CSV..." and answers its windows, choosing `target`
// (cancelling when empty).
void TestExportCsv::exportTo(const QString &target, ModalDriver &driver)
{
    driver.target = target;
    driver.run([] { window()->btnExportCSV()->click(); });
}

void TestExportCsv::saveDialog_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::newRow("on the Desktop folder") << true;
    QTest::newRow("on the home folder without a Desktop") << false;
}

void TestExportCsv::saveDialog()
{
    QFETCH(bool, desktop);

    const QString desktopFolder = QDir::home().filePath(QStringLiteral("Desktop"));
    if (desktop)
        QVERIFY(QDir().mkpath(desktopFolder));
    const auto removeDesktop = qScopeGuard([&] { QDir(desktopFolder).removeRecursively(); });
    const QString folder = desktop ? desktopFolder : QDir::homePath();
    const QStringList before = entries(folder);

    ModalDriver driver;
    driver.inspectSaveDialog = [&](QFileDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Export to CSV"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->parentWidget(), window());
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->directory().absolutePath(), QDir(folder).absolutePath());
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
                 today() + QStringLiteral("_work.ics_export.csv"));
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("All Files (*)")});
    };
    driver.run([] { window()->btnExportCSV()->click(); });

    // Cancelled: nothing written, nothing said, no cursor left.
    QCOMPARE(driver.saveDialogs, 1);
    QVERIFY(!driver.cursorInSaveDialog);
    QCOMPARE(driver.messages, QStringList());
    QCOMPARE(entries(folder), before);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestExportCsv::saveDialogIsGoneBeforeWriting()
{
    // The main window is drawn again between the dialog's closing and the
    // closing message: the dialog does not stay on the screen while a long
    // list is written.
    showList(m_big, {});
    bool drawnWithoutDialog = false;
    ModalDriver driver;
    const EventWatch paints(window()->Label1(), [&](QEvent *event) {
        if (event->type() == QEvent::Paint && !QApplication::activeModalWidget() &&
            driver.messages.isEmpty())
            drawnWithoutDialog = true;
    });
    driver.inspectSaveDialog = [&](QFileDialog *) {
        drawnWithoutDialog = false;
    };
    exportTo(QDir::home().filePath(QStringLiteral("big.csv")), driver);
    QCOMPARE(driver.messages, QStringList{successful});
    QVERIFY(drawnWithoutDialog);
}

void TestExportCsv::fileHoldsTheList_data()
{
    QTest::addColumn<QList<int>>("columns");
    // The list column whose heading is clicked, -1 none; the list comes sorted
    // by its first column, which a click sorts the other way.
    QTest::addColumn<int>("sortBy");
    QTest::addColumn<int>("separatorRow");
    QTest::addColumn<QByteArray>("headingLine");
    QTest::addColumn<QStringList>("firstColumn");

    QTest::newRow("all columns in file order")
        << QList<int>{} << -1 << 0
        << QByteArray("\"Line No\";\"From date\";\"Start at\";\"To date\";\"End at\";\"Summary\";"
                      "\"Categories\";\"Description\";\"Location\";\"Attendees\";\"Hours\";\n")
        << QStringList{"0001", "0002", "0003"};
    QTest::newRow("hidden columns") << QList<int>{LineNo, Summary, Hours} << -1 << 0
                                    << QByteArray("\"Line No\";\"Summary\";\"Hours\";\n")
                                    << QStringList{"0001", "0002", "0003"};
    QTest::newRow("sorted by summary") << QList<int>{LineNo, Summary, Hours} << 1 << 0
                                       << QByteArray("\"Line No\";\"Summary\";\"Hours\";\n")
                                       << QStringList{"0002", "0003", "0001"};
    QTest::newRow("sorted by start, descending, separator .")
        << QList<int>{Hours, StartAt} << 0 << 1 << QByteArray("\"Start at\";\"Hours\";\n")
        << QStringList{"2024-05-20 13:00", "2024-05-15 09:00", "2024-05-14 08:00"};
}

void TestExportCsv::fileHoldsTheList()
{
    QFETCH(QList<int>, columns);
    QFETCH(int, sortBy);
    QFETCH(int, separatorRow);
    QFETCH(QByteArray, headingLine);
    QFETCH(QStringList, firstColumn);

    showList(m_small, columns);
    window()->PopupMenu1()->setCurrentIndex(separatorRow);
    if (sortBy >= 0) {
        QHeaderView *header = window()->Listbox1()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(sortBy) + 4, 4));
    }

    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("list.csv"));
    ModalDriver driver;
    exportTo(target, driver);
    QCOMPARE(driver.messages, QStringList{successful});

    const QByteArray csv = TestSupport::readFile(target);
    QVERIFY(csv.startsWith(headingLine));
    const Table written = readCsv(csv);
    QCOMPARE(written, modelTable(*window()->Listbox1()->model()));
    QStringList first;
    for (qsizetype row = 1; row < written.size(); ++row)
        first.append(written.at(row).value(0));
    QCOMPARE(first, firstColumn);
    // The hours of 09:00 to 10:30 with the separator chosen.
    QVERIFY(csv.contains(separatorRow == 0 ? "\"1,50\";" : "\"1.50\";"));
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestExportCsv::outcomes_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("big");
    QTest::addColumn<QString>("message"); // empty: no message at all
    QTest::addColumn<bool>("replaced");   // whether the target holds the list afterwards

    QTest::newRow("new file") << "new" << false << successful << true;
    QTest::newRow("existing file replaced") << "existing" << false << successful << true;
    QTest::newRow("cancel keeps the existing file") << "cancel" << false << QString() << false;
    QTest::newRow("folder without write permission")
        << "read-only" << false << "Permission denied" << false;
    QTest::newRow("full disk") << "full disk" << true << "No space left on device" << false;
    QTest::newRow("file size limit") << "size limit" << true << "File too large" << false;
}

void TestExportCsv::outcomes()
{
    QFETCH(QString, situation);
    QFETCH(bool, big);
    QFETCH(QString, message);
    QFETCH(bool, replaced);

    if (big)
        showList(m_big, {});
    QTemporaryDir base;
    QVERIFY(QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ReadOther |
                                                   QFile::ExeOther));
    const QString folder = base.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("list.csv"));
    const QByteArray old(5000, 'o');
    if (situation != u"new")
        TestSupport::writeFile(target, old);

    std::function<void()> restore = [] {
    };
    if (situation == u"read-only") {
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
        // root passes every permission check; an unprivileged file-system
        // identity does not.
        if (geteuid() == 0) {
            setfsgid(65534);
            setfsuid(65534);
        }
        restore = [folder] {
            if (geteuid() == 0) {
                setfsuid(0);
                setfsgid(0);
            }
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
    } else if (situation == u"full disk") {
        // The folder becomes a small disk holding the existing file.
        if (mount("tmpfs", qPrintable(folder), "tmpfs", 0, "size=64k") != 0)
            QSKIP("cannot mount a small tmpfs here (needs root)");
        TestSupport::writeFile(target, old);
        restore = [folder] {
            umount(qPrintable(folder));
        };
    } else if (situation == u"size limit") {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit before = limit;
        limit.rlim_cur = 64 * 1024;
        std::signal(SIGXFSZ, SIG_IGN);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
        restore = [before] {
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, SIG_DFL);
        };
    }
    auto cleanup = qScopeGuard([&] { restore(); });

    ModalDriver driver;
    exportTo(situation == u"cancel" ? QString() : target, driver);
    const QStringList left = entries(folder);
    cleanup.dismiss();
    restore();

    QCOMPARE(driver.saveDialogs, 1);
    QCOMPARE(driver.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(!QGuiApplication::overrideCursor());
    // Nothing else is left in the folder: no half-written file beside it.
    QCOMPARE(left, QStringList{QStringLiteral("list.csv")});
    const QByteArray content = TestSupport::readFile(target);
    if (replaced)
        QCOMPARE(readCsv(content), modelTable(*window()->Listbox1()->model()));
    else
        QCOMPARE(content, old);
}

void TestExportCsv::valuesAsWritten()
{
    // A value that begins with U+FEFF, and a character that a fold cut in two.
    const QString path = QDir::home().filePath(QStringLiteral("marked.ics"));
    TestSupport::writeFile(path, "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20240515T090000\r\n"
                                 "SUMMARY:\xEF\xBB\xBFKick-off\r\n"
                                 "DESCRIPTION:Caf\xC3\r\n \xA9 au lait\r\n"
                                 "END:VEVENT\r\nEND:VCALENDAR\r\n");
    showList(path, {Summary, Description});
    const QString summary = QStringLiteral("\uFEFFKick-off");
    const QString description = QStringLiteral("Café au lait");
    QAbstractItemModel *model = window()->Listbox1()->model();
    QCOMPARE(model->data(model->index(0, 0)).toString(), summary);

    QApplication::setActiveWindow(window());
    window()->Listbox1()->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    window()->Listbox1()->selectAll();
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(window()->Listbox1(), Qt::Key_C, Qt::ControlModifier);
    // The bytes that another program pastes: QMimeData::text() would drop the
    // leading U+FEFF as it decodes them.
    QCOMPARE(
        QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain;charset=utf-8")),
        (summary + u'\t' + description + u'\n').toUtf8());

    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("list.csv"));
    ModalDriver driver;
    exportTo(target, driver);
    QCOMPARE(driver.messages, QStringList{successful});
    QCOMPARE(TestSupport::readFile(target), "\"Summary\";\"Description\";\n\"" + summary.toUtf8() +
                                                "\";\"" + description.toUtf8() + "\";\n");
}

int main(int argc, char **argv)
{
    App application(argc, argv);
    TestExportCsv test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_export_csv.moc"
