#include "Utf8Pieces.h"
#include "Utf8Text.h"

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
    void mending_data();
    void mending();
    void mendingStopsWhenRefused();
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
    QVERIFY(forEachUtf8Piece(text, [&joined](const QByteArray &piece) {
        // A piece decodes on its own to what it encodes.
        if (QString::fromUtf8(piece).toUtf8() != piece)
            return false;
        joined += piece;
        return true;
    }));
    QCOMPARE(joined, text.toUtf8());
    QCOMPARE(toUtf8InPieces(text), text.toUtf8());
}

void TestUtf8Pieces::stopsWhenRefused()
{
    int pieces = 0;
    QVERIFY(!forEachUtf8Piece(QString(100000, u'x'), [&pieces](const QByteArray &) {
        ++pieces;
        return false;
    }));
    QCOMPARE(pieces, 1);
}

void TestUtf8Pieces::mending_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("plain") << QByteArray(
        "Say \"hi\" to M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x98\x80.");
    QTest::newRow("a mark at the start and inside")
        << QByteArray("\xef\xbb\xbfmark \xef\xbb\xbf again");
    QTest::newRow("a character cut short by ASCII") << QByteArray("a\xe2\x82z\xf0\x9f\x98q");
    QTest::newRow("a character cut short by another")
        << QByteArray("\xe2\x82\xe2\x82\xac\xf0\x9f\xc3\xbc\xc3");
    QTest::newRow("bytes that begin no character") << QByteArray("\x80\xbf\xbfx\x80\xff\xfe");
    QTest::newRow("overlong, surrogate and beyond Unicode")
        << QByteArray("\xc0\x80\xe0\x80\xaf\xed\xa0\x80\xed\xbf\xbf\xf4\x90\x80\x80\xf5\x80");
    QTest::newRow("no ASCII at all")
        << QByteArray("\xc3\xbc\xe2\x82\xac\xe2\x82\xf0\x9f\x98\x80\x80\xc3").repeated(7);
    QTest::newRow("cut short at the end") << QByteArray("end \xf0\x9f\x98");
}

void TestUtf8Pieces::mending()
{
    QFETCH(QByteArray, bytes);

    // Cut into pieces of every size at every place, the pieces together are
    // the UTF-8 of the whole bytes decoded at once.
    const QByteArray whole = utf8Text(bytes).toUtf8();
    for (qsizetype size = 1; size <= bytes.size(); ++size) {
        for (qsizetype first = 0; first < size; ++first) {
            Utf8Mending mending;
            QByteArray joined;
            const auto take = [&joined](const QByteArray &piece) {
                joined += piece;
                return true;
            };
            bool taken = mending.add(QByteArrayView(bytes).first(first), take);
            for (qsizetype at = first; at < bytes.size(); at += size)
                taken = taken && mending.add(QByteArrayView(bytes).sliced(at).first(
                                                 std::min(size, bytes.size() - at)),
                                             take);
            QVERIFY(taken && mending.finish(take));
            QVERIFY2(joined == whole, qPrintable(QStringLiteral("pieces of %1 after %2: %3")
                                                     .arg(size)
                                                     .arg(first)
                                                     .arg(QString::fromLatin1(joined.toHex(' ')))));
        }
    }
}

void TestUtf8Pieces::mendingStopsWhenRefused()
{
    Utf8Mending mending;
    int pieces = 0;
    const auto refuse = [&pieces](const QByteArray &) {
        ++pieces;
        return false;
    };
    QVERIFY(!mending.add("text \xe2\x82", refuse));
    QVERIFY(!mending.finish(refuse));
    QCOMPARE(pieces, 2);
}

QTEST_GUILESS_MAIN(TestUtf8Pieces)
#include "tst_utf8_pieces.moc"
