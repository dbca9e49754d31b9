#include "Utf8Pieces.h"

#include <QTest>

// Long texts as UTF-8 a piece at a time: the pieces together are the whole
// text's UTF-8, and none splits a character.
class TestUtf8Pieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pieces_data();
    void pieces();
    void stopsWhenRefused();
};

void TestUtf8Pieces::pieces_data()
{
    QTest::addColumn<QString>("text");

    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
    QTest::newRow("empty") << QString();
    QTest::newRow("short") << QString::fromUtf8("Müller 😀 \"quoted\"");
    QTest::newRow("a pair of halves across a piece's end")
        << QString(16 * 1024 - 1, u'a') + emoji + QString(100, u'b');
    QTest::newRow("pairs only") << emoji.repeated(40000);
    QTest::newRow("two and three bytes") << QString::fromUtf8("ü€").repeated(30000);
}

void TestUtf8Pieces::pieces()
{
    QFETCH(QString, text);

    QByteArray joined;
    QVERIFY(forEachUtf8Piece(text, [&joined](QByteArrayView piece) {
        // A piece decodes on its own to what it encodes.
        if (QString::fromUtf8(piece).toUtf8() != piece)
            return false;
        joined.append(piece);
        return true;
    }));
    QCOMPARE(joined, text.toUtf8());
}

void TestUtf8Pieces::stopsWhenRefused()
{
    int pieces = 0;
    QVERIFY(!forEachUtf8Piece(QString(100000, u'x'), [&pieces](QByteArrayView) {
        ++pieces;
        return false;
    }));
    QCOMPARE(pieces, 1);
}

QTEST_GUILESS_MAIN(TestUtf8Pieces)
#include "tst_utf8_pieces.moc"
