#include "CsvExport.h"
#include "EventListView.h"
#include "KeptLines.h"
#include "ListRequest.h"
#include "MatchEntry.h"
#include "MySqlExport.h"
#include "MySqlIdentifier.h"
#include "TestMySql.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTest>

// The list with cells of about 1 MB and 50 MB: it shows a bounded text of
// each, while sorting, Copy, CSV and MySQL take the whole values.

namespace {

// A piece of a value as written in the calendar and as its cell shows it:
// escapes, two-byte letters and a character outside the Basic Multilingual
// Plane; no blank at either end, so that a fold between two pieces loses
// nothing.
const QByteArray written = "Gr\xC3\xBC\xC3\x9F"
                           "e \xF0\x9F\x98\x80 a\\;b\\nc-";
const QString cleaned = QString::fromUtf8("Grüße 😀 a;bc-");

// The pieces that the two large summaries share before they part: more
// than the list shows of either.
constexpr int sharedPieces = 1000;
constexpr int largePieces = 50'000;   // about 1 MB
constexpr int hugePieces = 2'400'000; // about 50 MB

struct Cell
{
    QByteArray written;
    QString cleaned;
};

Cell repeated(int count, const QByteArray &writtenTail = {}, const QString &cleanedTail = {})
{
    return {written.repeated(count) + writtenTail, cleaned.repeated(count) + cleanedTail};
}

// The first `count` characters (not UTF-16 units) of a text.
QString firstCharacters(const QString &text, qsizetype count)
{
    qsizetype at = 0;
    for (qsizetype found = 0; at < text.size() && found < count; ++found)
        at += text.at(at).isHighSurrogate() ? 2 : 1;
    return text.first(at);
}

// A summary folded into many lines, as calendars write long values.
QByteArray folded(const QByteArray &name, int pieces, const QByteArray &tail)
{
    QByteArray lines = name + ':';
    for (int i = 0; i < pieces; ++i)
        lines += written + "\r\n ";
    return lines + tail + "\r\n";
}

} // namespace

class TestHugeCells : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void shownTextIsBounded();
    void sortComparesWholeValues();
    void copyTakesWholeValues();
    void csvTakesWholeValues();
    void mysqlTakesWholeValues();
    void viewPaintsTheHugeCell();

private:
    // The list in file order: "large b" (1 MB summary), "huge" (50 MB
    // description), "large a" (1 MB summary sharing "large b"'s start).
    QList<QStringList> m_rows; // whole cells: Line No, Summary, Description
    std::unique_ptr<EventListView> m_view;
    EventListModel *m_model = nullptr;
};

void TestHugeCells::initTestCase()
{
    const Cell largeB = repeated(sharedPieces + largePieces, "b", "b");
    const Cell largeA = repeated(sharedPieces + largePieces, "a", "a");
    const Cell huge = repeated(hugePieces);
    const QByteArray calendar =
        "BEGIN:VCALENDAR\r\n"
        "BEGIN:VEVENT\r\nDTSTART:20240515T090000\r\n" +
        folded("SUMMARY", sharedPieces + largePieces, "b") +
        "DESCRIPTION:short\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nDTSTART:20240516T090000\r\nSUMMARY:huge\r\nDESCRIPTION:" +
        huge.written +
        "\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nDTSTART:20240517T090000\r\n" +
        folded("SUMMARY", sharedPieces + largePieces, "a") + "END:VEVENT\r\nEND:VCALENDAR\r\n";
    QCOMPARE(largeB.written.size() / 1'000'000, 1);
    QCOMPARE(huge.written.size() / 1'000'000, 50);
    m_rows = {{"0001", largeB.cleaned, "short"},
              {"0002", "huge", huge.cleaned},
              {"0003", largeA.cleaned, ""}};

    KeptLinesReader reader(calendar.size());
    reader.append(calendar);
    ListRequest request = ListRequest::everything(QStringLiteral("huge.ics"));
    request.colStatus = {1, 0, 0, 0, 0, 1, 0, 1};
    EventList list = buildEventList(request, reader.finish());
    // Widths stop at the widest column, however long the cells.
    const QString widths = list.widthsText;
    QCOMPARE(widths, QStringLiteral("56,350,350"));
    m_view = std::make_unique<EventListView>();
    m_view->resize(900, 200);
    m_model = m_view->list();
    m_model->setList(std::move(list));
    m_view->setColumnWidths(widths);
    QCOMPARE(m_model->rowCount(), 3);
}

void TestHugeCells::shownTextIsBounded()
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        for (int column = 0; column < m_model->columnCount(); ++column) {
            const QModelIndex index = m_model->index(row, column);
            const QString whole = m_model->data(index, Qt::EditRole).toString();
            QVERIFY(whole == m_rows[row][column]);
            const QString shown = m_model->data(index).toString();
            if (whole.size() <= EventList::shownCharacters) {
                QCOMPARE(shown, whole);
                continue;
            }
            // Cut after whole characters: never between the two halves of 😀.
            QCOMPARE(shown, firstCharacters(whole, EventList::shownCharacters) + u'…');
            QVERIFY(!shown.at(shown.size() - 2).isHighSurrogate());
            // Asked again, as every paint asks, the same text.
            QCOMPARE(m_model->data(index).toString(), shown);
        }
    }
}

void TestHugeCells::sortComparesWholeValues()
{
    // The two large summaries show the same text; only the whole values
    // tell "a" before "b".
    QCOMPARE(m_model->data(m_model->index(0, 1)), m_model->data(m_model->index(2, 1)));
    const auto lineNumbers = [this] {
        QStringList numbers;
        for (int row = 0; row < m_model->rowCount(); ++row)
            numbers.append(m_model->cell(row, 0));
        return numbers.join(u' ');
    };
    m_model->sort(1, Qt::AscendingOrder);
    const QString ascending = lineNumbers();
    m_model->sort(1, Qt::DescendingOrder);
    const QString descending = lineNumbers();
    m_model->sort(-1, Qt::AscendingOrder);
    QCOMPARE(ascending, QStringLiteral("0003 0001 0002"));
    QCOMPARE(descending, QStringLiteral("0002 0001 0003"));
}

void TestHugeCells::copyTakesWholeValues()
{
    QString expected;
    for (const QStringList &row : std::as_const(m_rows))
        expected += row.join(u'\t') + u'\n';
    QVERIFY(m_model->rowsText({0, 1, 2}) == expected.toUtf8());
}

void TestHugeCells::csvTakesWholeValues()
{
    QByteArray expected = "\"Line No\";\"Summary\";\"Description\";\n";
    for (const QStringList &row : std::as_const(m_rows))
        expected += '"' + row.join(QStringLiteral("\";\"")).toUtf8() + "\";\n";
    QBuffer csv;
    csv.open(QIODevice::WriteOnly);
    QVERIFY(writeCsv(*m_model, *m_model, csv));
    QCOMPARE(csv.data().size(), expected.size());
    QVERIFY(csv.data() == expected);
}

void TestHugeCells::mysqlTakesWholeValues()
{
    SKIP_WITHOUT_MYSQL();
    // The shared server takes packets of 16 MiB, less than the huge value.
    const OwnMySqlServer server({QStringLiteral("--max-allowed-packet=256M")});
    QVERIFY2(server.startError().isEmpty(), qPrintable(server.startError()));
    TestDatabase db(server.settings(), QStringLiteral("h`'"));
    const QString table = QStringLiteral("ce`lls 'x' ?");
    QVERIFY(db.createTable(table, "id INT AUTO_INCREMENT PRIMARY KEY, `ti``tle:a` LONGTEXT, "
                                  "`no?tes` LONGBLOB"));
    QStringList mapping;
    applyMatchStartValues(mapping);
    mapping[Summary] = MatchEntry::chooser(1, "ti`tle:a (longtext)").text();
    mapping[Description] = MatchEntry::chooser(2, "no?tes (longblob)").text();
    QCOMPARE(exportToMySql(db.settings(table), mapping, *m_model),
             QStringLiteral("Export to MySQL successful!"));

    // Byte for byte, as the server keeps them.
    const QList<QVariantList> read =
        db.rows(QStringLiteral("SELECT CAST(`ti``tle:a` AS BINARY), `no?tes` FROM %1 ORDER BY id")
                    .arg(quotedIdentifier(table)));
    QCOMPARE(read.size(), m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row) {
        QVERIFY2(read[row][0].toByteArray() == m_rows[row][1].toUtf8(),
                 qPrintable(QString::number(row)));
        QVERIFY2(read[row][1].toByteArray() == m_rows[row][2].toUtf8(),
                 qPrintable(QString::number(row)));
    }
}

void TestHugeCells::viewPaintsTheHugeCell()
{
    // From about 40 MiB a whole value was drawn blank, after a long wait.
    const QImage image = m_view->viewport()->grab().toImage();
    const QRect cell = m_view->visualRect(m_model->index(1, 2)).adjusted(4, 4, -4, -4);
    QVERIFY(!cell.isEmpty());
    const QRgb background = image.pixel(cell.topLeft());
    bool drawn = false;
    for (int y = cell.top(); y <= cell.bottom() && !drawn; ++y) {
        for (int x = cell.left(); x <= cell.right() && !drawn; ++x)
            drawn = image.pixel(x, y) != background;
    }
    QVERIFY(drawn);
}

QTEST_MAIN(TestHugeCells)
#include "tst_huge_cells.moc"
