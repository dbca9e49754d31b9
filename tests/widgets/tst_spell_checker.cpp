/*
 * Tests SpellChecker against Enchant's installed dictionaries. The static words() splits a line
 * into word ranges to check and carries a quote left open from one line to the next. A checker
 * built from a locale picks a dictionary, offers at most five suggestions, and accepts words
 * either into the personal word list or only for its own life. initTestCase must run first: it
 * writes a tiny German Hunspell dictionary under the enchant folder of XDG_CONFIG_HOME and
 * requires the en_US dictionary.
 */
#include "SpellChecker.h"
#include "TestSupport.h"

#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

// The spelling checker on Enchant's real dictionaries: which words of a line
// are checked and which of them English marks, which dictionary a locale
// gets, the suggestions, and the words that the user accepts. A tiny German
// dictionary lies where Enchant looks for the user's own Hunspell
// dictionaries, in this test's own configuration folder.
class TestSpellChecker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void words_data();
    void words();
    void dictionary_data();
    void dictionary();
    void suggestions();
    void addToDictionary();
    void ignore();

private:
    QString enchantFolder() const;
};

QString TestSpellChecker::enchantFolder() const
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/enchant");
}

void TestSpellChecker::initTestCase()
{
    // The .aff declares UTF-8 so that "Straße", written as UTF-8, is read correctly. The .dic
    // starts with its word count, 3.
    const QString folder = enchantFolder() + QStringLiteral("/hunspell/");
    TestSupport::writeFile(folder + QStringLiteral("de_DE.aff"), "SET UTF-8\n");
    TestSupport::writeFile(folder + QStringLiteral("de_DE.dic"),
                           QStringLiteral("3\nHaus\nStraße\nTabelle\n").toUtf8());
    QVERIFY2(SpellChecker(QLocale(QStringLiteral("en_US"))).language() == u"en_US",
             "no English dictionary: install hunspell-en-us");
}

// quoteBefore is the quote still open when the line starts, and quoteAfter the one still open when
// it ends; empty means none. marked is the subset of checked words that the English checker flags.
void TestSpellChecker::words_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("quoteBefore");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QString>("quoteAfter");

    // cust_name is skipped for its underscore, 'Smtih' because it is quoted, and 10 because it is
    // a number. The single letter "x" is checked but not flagged.
    QTest::newRow("names, values and numbers are skipped")
        << "selcet id, cust_name from tabel where x = 'Smtih' limit 10"
        << "" << QStringList{"selcet", "id", "from", "tabel", "where", "x", "limit"}
        << QStringList{"selcet", "tabel"} << "";
    QTest::newRow("words with digits or underscores")
        << "tabel2 3rd _tabel tabel_ 2.5 x1y wrod"
        << "" << QStringList{"wrod"} << QStringList{"wrod"} << "";
    // An apostrophe inside a word belongs to it, whether it is ASCII ' or the typographic ’.
    QTest::newRow("apostrophes inside words")
        << "don't O'Brien wasn’t dosn't"
        << "" << QStringList{"don't", "O'Brien", "wasn’t", "dosn't"} << QStringList{"dosn't"} << "";
    QTest::newRow("three kinds of quotes")
        << "name = \"Jhon\" and `tabel` = 'wrod' or teh"
        << "" << QStringList{"name", "and", "or", "teh"} << QStringList{"teh"} << "";
    // A doubled '' inside single quotes does not close the value, so "Brein" stays quoted.
    QTest::newRow("doubled quote inside a value")
        << "x = 'O''Brein' or wrod"
        << "" << QStringList{"x", "or", "wrod"} << QStringList{"wrod"} << "";
    QTest::newRow("other quotes inside a value")
        << "'it\"s `teh`' nexet"
        << "" << QStringList{"nexet"} << QStringList{"nexet"} << "";
    // The unclosed ' is reported as quoteAfter, and the next row passes it in as quoteBefore.
    QTest::newRow("quote left open") << "where note = 'mulit"
                                     << "" << QStringList{"where", "note"} << QStringList() << "'";
    QTest::newRow("quote closed on the next line")
        << "lnie' and nexet"
        << "'" << QStringList{"and", "nexet"} << QStringList{"nexet"} << "";
    QTest::newRow("line all inside a quote") << "tabel wrod"
                                             << "`" << QStringList() << QStringList() << "`";
    QTest::newRow("letters beyond ASCII")
        << "Größe/Breite-Höhe cafe\u0301"
        << "" << QStringList{"Größe", "Breite", "Höhe", "cafe\u0301"}
        << QStringList{"Größe", "Breite", "Höhe", "cafe\u0301"} << "";
    // The leading and trailing apostrophes of 'tabel' quote it, and the final ' after "teh" opens
    // a quote that stays open.
    QTest::newRow("apostrophes at a word's ends are quotes")
        << "'tabel' wrod teh'"
        << "" << QStringList{"wrod", "teh"} << QStringList{"wrod", "teh"} << "'";
    QTest::newRow("empty line") << ""
                                << "" << QStringList() << QStringList() << "";
}

void TestSpellChecker::words()
{
    QFETCH(QString, line);
    QFETCH(QString, quoteBefore);
    QFETCH(QStringList, checked);
    QFETCH(QStringList, marked);
    QFETCH(QString, quoteAfter);

    // A null QChar means no quote is open at the start of the line.
    const SpellChecker::LineWords found =
        SpellChecker::words(line, quoteBefore.isEmpty() ? QChar() : quoteBefore.at(0));
    QStringList words;
    QStringList misspelled;
    const SpellChecker english(QLocale::c());
    for (const SpellChecker::Word &word : found.words) {
        words.append(line.mid(word.start, word.length));
        if (english.isMisspelled(words.constLast()))
            misspelled.append(words.constLast());
    }
    QCOMPARE(words, checked);
    QCOMPARE(misspelled, marked);
    // A null openQuote maps to an empty string, to match a row's "".
    QCOMPARE(found.openQuote.isNull() ? QString() : QString(found.openQuote), quoteAfter);
}

// Each row gives a locale, the dictionary it should get, and a word that dictionary knows and one
// it does not. Locales without a dictionary of their own (C, POSIX, fr_FR) get en_US. de_AT gets
// "de" by its language. The German words come from the dictionary written in initTestCase.
void TestSpellChecker::dictionary_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("known");
    QTest::addColumn<QString>("unknown");

    QTest::newRow("German") << QLocale(QStringLiteral("de_DE")) << "de_DE"
                            << "Straße"
                            << "table";
    QTest::newRow("Austrian German, by its language") << QLocale(QStringLiteral("de_AT")) << "de"
                                                      << "Straße"
                                                      << "table";
    QTest::newRow("American English") << QLocale(QStringLiteral("en_US")) << "en_US"
                                      << "table"
                                      << "Straße";
    QTest::newRow("C locale") << QLocale::c() << "en_US"
                              << "table"
                              << "Straße";
    QTest::newRow("POSIX locale") << QLocale(QStringLiteral("POSIX")) << "en_US"
                                  << "table"
                                  << "Straße";
    QTest::newRow("French, without a dictionary") << QLocale(QStringLiteral("fr_FR")) << "en_US"
                                                  << "table"
                                                  << "Straße";
}

void TestSpellChecker::dictionary()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, language);
    QFETCH(QString, known);
    QFETCH(QString, unknown);

    const SpellChecker checker(locale);
    QVERIFY(checker.hasDictionary());
    QCOMPARE(checker.language(), language);
    QVERIFY(!checker.isMisspelled(known));
    QVERIFY(checker.isMisspelled(unknown));
}

void TestSpellChecker::suggestions()
{
    const SpellChecker checker(QLocale::c());
    // value(0) yields an empty string when nothing is suggested, so the test fails by comparison
    // rather than by indexing an empty list.
    QCOMPARE(checker.suggestions(QStringLiteral("selcet")).value(0), QStringLiteral("select"));
    // Enchant offers more than five here.
    const QStringList many = checker.suggestions(QStringLiteral("tabel"));
    // More than five suggestions are available for "tabel", so this shows the list is cut to five.
    QCOMPARE(many.size(), 5);
    QCOMPARE(many.first(), QStringLiteral("table"));
}

// The word starts out misspelled. Adding it emits wordsAccepted once, makes a new checker accept
// it too, and writes it on a line of its own in en_US.dic under the enchant folder.
void TestSpellChecker::addToDictionary()
{
    SpellChecker checker(QLocale::c());
    const QString word = QStringLiteral("Zorblat");
    QVERIFY(checker.isMisspelled(word));
    QSignalSpy accepted(&checker, &SpellChecker::wordsAccepted);
    checker.addToDictionary(word);
    QCOMPARE(accepted.size(), 1);
    QVERIFY(!checker.isMisspelled(word));
    // Every checker knows it now, and so does every program that reads the
    // personal word list.
    QVERIFY(!SpellChecker(QLocale::c()).isMisspelled(word));
    QFile list(enchantFolder() + QStringLiteral("/en_US.dic"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    QVERIFY(list.readAll().split('\n').contains(word.toUtf8()));
}

void TestSpellChecker::ignore()
{
    SpellChecker checker(QLocale::c());
    const QString word = QStringLiteral("Blorfin");
    QSignalSpy accepted(&checker, &SpellChecker::wordsAccepted);
    // Ignoring emits the same signal, but a new checker still flags the word.
    checker.ignore(word);
    QCOMPARE(accepted.size(), 1);
    QVERIFY(!checker.isMisspelled(word));
    // Only for that checker's life, and never in the personal word list.
    QVERIFY(SpellChecker(QLocale::c()).isMisspelled(word));
    QFile list(enchantFolder() + QStringLiteral("/en_US.dic"));
    // This passes if the word list cannot be opened or does not contain the word.
    QVERIFY(!list.open(QIODevice::ReadOnly) || !list.readAll().contains(word.toUtf8()));
}

// The tests use no widgets, so a QCoreApplication is enough here.
QTEST_GUILESS_MAIN(TestSpellChecker)
#include "tst_spell_checker.moc"
