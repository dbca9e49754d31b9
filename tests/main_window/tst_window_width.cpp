#include "WindowWidth.h"

#include <QTest>

// The main window's width after a rebuild, without a window: the columns'
// need against the design, the screen and the window's state.
class TestWindowWidth : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void afterRebuild_data();
    void afterRebuild();
};

void TestWindowWidth::afterRebuild_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("available");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<int>("totalWidth");
    QTest::addColumn<int>("width");

    // Every column of an ordinary calendar needs 2104 points.
    QTest::newRow("many columns on a 1280 screen: the screen's width")
        << 873 << 1270 << false << 2104 << 1270;
    QTest::newRow("many columns on a wide screen: what they need")
        << 873 << 2550 << false << 2104 << 2174;
    QTest::newRow("just the screen's width") << 873 << 1270 << false << 1200 << 1270;
    QTest::newRow("short cells: 70 more than the columns") << 1270 << 1270 << false << 868 << 938;
    QTest::newRow("made narrower than the user's wider window")
        << 1200 << 1270 << false << 868 << 938;
    QTest::newRow("empty file, Description hidden: the design width")
        << 1100 << 1270 << false << 768 << 873;
    QTest::newRow("just over the threshold: the design width")
        << 700 << 1270 << false << 712 << 873;
    QTest::newRow("at the threshold: unchanged") << 700 << 1270 << false << 711 << 700;
    QTest::newRow("only Line No: unchanged") << 1000 << 1270 << false << 126 << 1000;
    QTest::newRow("no column: unchanged") << 990 << 1270 << false << 70 << 990;
    QTest::newRow("a screen narrower than the design: the screen's width")
        << 873 << 796 << false << 868 << 796;
    QTest::newRow("maximised: left as it is") << 1270 << 1270 << true << 2104 << 1270;
    QTest::newRow("maximised, narrow columns: left as it is")
        << 1270 << 1270 << true << 868 << 1270;
}

void TestWindowWidth::afterRebuild()
{
    QFETCH(int, current);
    QFETCH(int, available);
    QFETCH(bool, maximised);
    QFETCH(int, totalWidth);
    QFETCH(int, width);
    const WindowWidth rule{current, 873, available, maximised};
    QCOMPARE(rule.afterRebuild(totalWidth), width);
}

QTEST_GUILESS_MAIN(TestWindowWidth)
#include "tst_window_width.moc"
