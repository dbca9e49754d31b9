#include "SpellChecker.h"
#include "SpellingDriver.h"
#include "TextArea.h"

#include <QFile>
#include <QProcess>
#include <QVBoxLayout>
#include <cstdio>

// Text areas that check spelling, typed into and driven through their context
// menus as the user does, on Enchant's English dictionary with a personal
// word list in the test's own home folder. Two areas share one checker, as the
// areas of one window do; the third has a checker of its own, as the areas of
// a later window.
class TestSpellingArea : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void marks_data();
    void marks();
    void menu_data();
    void menu();
    void suggestion_data();
    void suggestion();
    void addToDictionary();
    void ignore();
    void withoutDictionary();

private:
    // Made before the window, so that they outlive its areas.
    SpellChecker m_checker{QLocale::c()};
    SpellChecker m_laterChecker{QLocale::c()};
    QWidget m_window;
    TextArea *m_area = nullptr;
    TextArea *m_sibling = nullptr;
    TextArea *m_later = nullptr;
};

using namespace SpellingDriver;

namespace {

// Replaces the text of `area` by typing `text`; a line break is the Return key.
void type(TextArea *area, const QString &text)
{
    area->setFocus();
    QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(area, Qt::Key_Delete);
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(area, Qt::Key_Return);
        QTest::keyClicks(area, lines[i]);
    }
}

} // namespace

void TestSpellingArea::initTestCase()
{
    QVERIFY2(m_checker.language() == u"en_US", "no English dictionary: install hunspell-en-us");
    auto *layout = new QVBoxLayout(&m_window);
    m_area = new TextArea;
    m_sibling = new TextArea;
    m_later = new TextArea;
    m_area->setSpellChecker(&m_checker);
    m_sibling->setSpellChecker(&m_checker);
    m_later->setSpellChecker(&m_laterChecker);
    for (TextArea *area : {m_area, m_sibling, m_later})
        layout->addWidget(area);
    m_window.resize(400, 400);
    m_window.show();
    m_window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_window));
}

void TestSpellingArea::marks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("marked");

    QTest::newRow("misspelled words") << "selcet id, cust_name from tabel where x = 'Smtih'"
                                      << QStringList{"selcet@0", "tabel@26"};
    QTest::newRow("nothing misspelled") << "select 1 from t" << QStringList();
    QTest::newRow("a quote open across lines")
        << "x = 'tabel\nwrod' and teh\nwrod" << QStringList{"teh@21", "wrod@25"};
}

void TestSpellingArea::marks()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, marked);

    type(m_area, typed);
    QCOMPARE(m_area->toPlainText(), typed);
    QCOMPARE(underlined(m_area), marked);
}

void TestSpellingArea::menu_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("keyboard");
    // The entries above the standard ones; the suggestions come first.
    QTest::addColumn<QString>("misspelled");

    QTest::newRow("right click on a misspelled word")
        << "selcet id from tabel" << 17 << false << "tabel";
    QTest::newRow("menu key in a misspelled word")
        << "selcet id from tabel" << 3 << true << "selcet";
    QTest::newRow("right click on a word spelled right")
        << "selcet id from tabel" << 12 << false << "";
    QTest::newRow("right click on a quoted word") << "x = 'tabel'" << 7 << false << "";
    QTest::newRow("right click on a name") << "cust_nmae" << 2 << false << "";
}

void TestSpellingArea::menu()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(bool, keyboard);
    QFETCH(QString, misspelled);

    type(m_area, text);
    QMenu *menu = openMenu(m_area, position, keyboard);
    QVERIFY(menu);
    QStringList expected;
    if (!misspelled.isEmpty()) {
        const QStringList suggestions = m_checker.suggestions(misspelled);
        QVERIFY(!suggestions.isEmpty());
        expected << suggestions << "-"
                 << "Add to Dictionary"
                 << "Ignore"
                 << "-";
    }
    expected << standardEntries(m_area);
    QCOMPARE(entries(menu), expected);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(m_area->toPlainText(), text);
}

void TestSpellingArea::suggestion_data()
{
    QTest::addColumn<bool>("keyboard");

    QTest::newRow("right click") << false;
    QTest::newRow("menu key") << true;
}

void TestSpellingArea::suggestion()
{
    QFETCH(bool, keyboard);

    type(m_area, QStringLiteral("selcet id\nfrom tabel t"));
    QMenu *menu = openMenu(m_area, 17, keyboard);
    QVERIFY(menu);
    choose(menu, QStringLiteral("table"));
    QCOMPARE(m_area->toPlainText(), QStringLiteral("selcet id\nfrom table t"));
    QCOMPARE(underlined(m_area), QStringList{"selcet@0"});
    // One undo brings the misspelled word back.
    QTest::keyClick(m_area, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_area->toPlainText(), QStringLiteral("selcet id\nfrom tabel t"));
    QCOMPARE(underlined(m_area), (QStringList{"selcet@0", "tabel@15"}));
}

void TestSpellingArea::addToDictionary()
{
    type(m_area, QStringLiteral("Florbix or tabel"));
    type(m_sibling, QStringLiteral("and Florbix"));
    QCOMPARE(underlined(m_sibling), QStringList{"Florbix@4"});
    choose(openMenu(m_area, 3, false), QStringLiteral("Add to Dictionary"));
    QCOMPARE(underlined(m_area), QStringList{"tabel@11"});
    QCOMPARE(underlined(m_sibling), QStringList());
    // A later window's area knows the word too, and so does every program
    // that reads the personal word list in the user's home folder.
    type(m_later, QStringLiteral("Florbix"));
    QCOMPARE(underlined(m_later), QStringList());
    QFile list(qEnvironmentVariable("HOME") + QStringLiteral("/.config/enchant/en_US.dic"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    QVERIFY(list.readAll().split('\n').contains("Florbix"));
}

void TestSpellingArea::ignore()
{
    type(m_area, QStringLiteral("tabel Snargle"));
    type(m_sibling, QStringLiteral("Snargle"));
    choose(openMenu(m_area, 8, false), QStringLiteral("Ignore"));
    QCOMPARE(underlined(m_area), QStringList{"tabel@0"});
    QCOMPARE(underlined(m_sibling), QStringList());
    // Only while the checker lives: a later window marks it again.
    type(m_later, QStringLiteral("Snargle"));
    QCOMPARE(underlined(m_later), QStringList{"Snargle@0"});
}

namespace {

struct Run
{
    QString output;
    QString errors;
    int exitCode = -1;
};

// Runs `script` with `arguments` in a mount namespace of its own.
Run inMountNamespace(const QString &script, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("unshare"),
                  QStringList{QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                              QStringLiteral("sh"), QStringLiteral("-c"), script,
                              QStringLiteral("sh")} +
                      arguments);
    if (!process.waitForStarted())
        return {{}, QStringLiteral("unshare is not installed")};
    if (!process.waitForFinished(60000))
        return {{}, QStringLiteral("it did not end within a minute")};
    return {QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError()),
            process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1};
}

} // namespace

// Enchant's folder of spelling providers is made empty in a mount namespace
// of the probe's own, so that no dictionary at all can be found there.
void TestSpellingArea::withoutDictionary()
{
    const QString hide = QStringLiteral("mount -t tmpfs none \"$1\"");
    const QString modules = QStringLiteral(ORVANEL_ENCHANT_MODULE_DIR);
    const Run hidden = inMountNamespace(hide, {modules});
    if (hidden.exitCode != 0)
        QSKIP(qPrintable(QStringLiteral("Enchant's providers cannot be hidden here: ") +
                         hidden.errors));
    const Run probe =
        inMountNamespace(hide + QStringLiteral(" && exec \"$2\" --without-dictionary"),
                         {modules, QCoreApplication::applicationFilePath()});
    QVERIFY2(probe.exitCode == 0, qPrintable(probe.output + probe.errors));
    QCOMPARE(probe.output, QStringLiteral("plain\n"));
}

// The probe inside the namespace: a checker without a dictionary, and an area
// that stays plain with it. Prints what differs and fails then.
static int withoutDictionaryProbe()
{
    QStringList faults;
    SpellChecker checker(QLocale::c());
    if (checker.hasDictionary() || !checker.language().isEmpty())
        faults << QStringLiteral("a dictionary: ") + checker.language();
    if (checker.isMisspelled(QStringLiteral("selcet")) ||
        !checker.suggestions(QStringLiteral("selcet")).isEmpty())
        faults << QStringLiteral("a word checked");
    TextArea area;
    area.setSpellChecker(&checker);
    area.show();
    if (!QTest::qWaitForWindowActive(&area))
        faults << QStringLiteral("no window");
    type(&area, QStringLiteral("selcet tabel"));
    if (!underlined(&area).isEmpty())
        faults << QStringLiteral("marks: ") + underlined(&area).join(u' ');
    const QStringList standard = standardEntries(&area);
    QMenu *menu = openMenu(&area, 2, false);
    if (!menu || entries(menu) != standard)
        faults << QStringLiteral("menu: ") + (menu ? entries(menu).join(u'|') : QString());
    std::printf("%s\n",
                qPrintable(faults.isEmpty() ? QStringLiteral("plain") : faults.join(u'\n')));
    return faults.isEmpty() ? 0 : 1;
}

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--without-dictionary") == 0)
        return withoutDictionaryProbe();
    TestSpellingArea test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_spelling_area.moc"
