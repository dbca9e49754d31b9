/*
 * Data-driven Qt tests pin the readers and formatters of calendar property lines. readDateTime
 * splits a DTSTART or DTEND line into a DateTimeValue. textValue with appendCleanText unescapes
 * text in one of three TextClean modes, and TextCleaner does the same piece by piece.
 * appendCleanStart stops after a number of characters, appendAttendee joins attendee names and
 * addresses, and hoursBetween with hoursText turns two times into hours. Each *_data slot builds
 * named rows that the slot of the same name fetches; textInPieces_data reuses the rows of
 * text_data, so one set of expectations is checked whole and in pieces.
 */
#include "EventValues.h"

#include <QTest>

using Numbers = QList<qint64>;

class TestEventValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dateTime_data();
    void dateTime();
    void withoutValue_data();
    void withoutValue();
    void text_data();
    void text();
    void textInPieces_data();
    void textInPieces();
    void cleanStart_data();
    void cleanStart();
    void attendees_data();
    void attendees();
    void hours_data();
    void hours();
    void characters();
};

void TestEventValues::dateTime_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Numbers>("numbers"); // year, month, day, hour, minute, second
    QTest::addColumn<bool>("dateOnly");
    // The row lambda keeps each row on one line; the streamed values must follow the order of the
    // addColumn calls.
    const auto row = [](const char *name, const char *line, Numbers numbers, bool dateOnly) {
        QTest::newRow(name) << QByteArray(line) << numbers << dateOnly;
    };
    row("UTC", "DTSTART:20240515T093000Z", {2024, 5, 15, 9, 30, 0}, false);
    row("TZID", "DTSTART;TZID=Europe/Berlin:20240515T093000", {2024, 5, 15, 9, 30, 0}, false);
    // A date-only value reports noon with dateOnly set; the hour 12 is not read from the line.
    row("all-day", "DTSTART;VALUE=DATE:20240515", {2024, 5, 15, 12, 0, 0}, true);
    // A second T leaves no readable time, so the row gets the same date-only result as an all-day
    // value.
    row("two Ts", "DTEND:20240515T0930T00", {2024, 5, 15, 12, 0, 0}, true);
    // The colon inside the quoted TZID does not end the property name; the value is read after the
    // colon that follows the closing quote.
    row("quoted colon in a parameter",
        "DTSTART;TZID=\"(UTC-05:00) Eastern Time (US & Canada)\":20201028T133000",
        {2020, 10, 28, 13, 30, 0}, false);
    // Even with the quote never closed, the date and time after the colon are still read.
    row("unclosed quote", "DTSTART;TZID=\"W. Europe Standard Time:20200609T090000\"",
        {2020, 6, 9, 9, 0, 0}, false);
    row("lower-case t", "dtstart:20240515t093015", {2024, 5, 15, 9, 30, 15}, false);
    // A T with nothing after it counts as a time of 00:00:00, and dateOnly stays false.
    row("T without time", "DTSTART:20240515T", {2024, 5, 15, 0, 0, 0}, false);
    // Dashes and colons are not skipped: year, day and hour still match, while month and minute
    // read as 0.
    row("extended form", "DTSTART:2024-05-15T09:30:00", {2024, 0, 15, 9, 0, 0}, false);
    // Only the text up to a second colon is the value, so the trailing 99 is ignored.
    row("value ends at the second colon", "DTSTART:20240515T093000:99", {2024, 5, 15, 9, 30, 0},
        false);
    // No range check: month 00 and hour 25 come back as written.
    row("month 00 and day 31 left to the date", "DTSTART:20240031T250000", {2024, 0, 31, 25, 0, 0},
        false);
    // A four-character date still yields a year, takes the day from its last two characters and
    // leaves month 0.
    row("short date: day from the last two", "DTSTART:2024", {2024, 0, 24, 12, 0, 0}, true);
    // Text that is not a number reads as zeros yet still counts as a value, so readDateTime
    // returns true.
    row("not numbers", "DTSTART:abcdefgh", {0, 0, 0, 12, 0, 0}, true);
    // Positions count characters, so each multi-byte character fills one place: day 15 and hour 09
    // land where the basic form puts them, while the month and minute that hold such a character
    // read as 0.
    row("characters, not bytes",
        "DTSTART:2024\xC3\xA9"
        "515T09\xE2\x82\xAC"
        "000",
        {2024, 0, 15, 9, 0, 0}, false);
    // A year too large for qint64 comes back as its maximum.
    row("huge year", "DTSTART:9e99", {std::numeric_limits<qint64>::max(), 0, 99, 12, 0, 0}, true);
}

void TestEventValues::dateTime()
{
    QFETCH(QByteArray, line);
    QFETCH(Numbers, numbers);
    QFETCH(bool, dateOnly);
    DateTimeValue value;
    QVERIFY(readDateTime(line, value));
    // The extra parentheses keep the commas of the braced list from splitting the arguments of the
    // QCOMPARE macro.
    QCOMPARE((Numbers{value.year, value.month, value.day, value.hour, value.minute, value.second}),
             numbers);
    QCOMPARE(value.dateOnly, dateOnly);
}

void TestEventValues::withoutValue_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("no colon") << QByteArray("DTSTART");
    QTest::newRow("nothing after the colon") << QByteArray("DTSTART;VALUE=DATE:");
    // An empty text between two colons counts as no value, unlike a value that is followed by a
    // second colon.
    QTest::newRow("empty between colons") << QByteArray("DTEND::20240515");
}

void TestEventValues::withoutValue()
{
    QFETCH(QByteArray, line);
    DateTimeValue value;
    QVERIFY(!readDateTime(line, value));
}

void TestEventValues::text_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("clean");
    QTest::addColumn<QByteArray>("expected");
    // The mode is stored as an int column and cast back to TextClean in the test slots.
    const auto row = [](const char *name, const char *lines, TextClean clean,
                        const char *expected) {
        QTest::newRow(name) << QByteArray(lines) << int(clean) << QByteArray(expected);
    };
    const TextClean dropped = TextClean::LineBreaksDropped;
    const TextClean comma = TextClean::LineBreaksAsComma;
    // In LineBreaksDropped mode an escaped line break vanishes without a space, and an escaped
    // comma becomes a plain comma.
    row("summary escapes", "SUMMARY:Team meeting\\, room 4\\nBring notes", dropped,
        "Team meeting, room 4Bring notes");
    // Capital N and R, and lower-case r, are line breaks just as n is.
    row("capital escapes", "SUMMARY:a\\Nb\\Rc\\rd", dropped, "abcd");
    // A doubled backslash followed by rn is still taken as a line break and dropped, which leaves
    // xy.
    row("line breaks before backslashes", "SUMMARY:x\\\\rny", dropped, "xy");
    // An escaped backslash is dropped, not kept as one backslash.
    row("escaped semicolon and backslash", "SUMMARY:a\\;b\\\\c", dropped, "a;bc");
    row("parameters dropped", "SUMMARY;LANGUAGE=en:Hi", dropped, "Hi");
    row("quoted colon in a parameter", "DESCRIPTION;ALTREP=\"cid:part1\":Agenda: budget", dropped,
        "Agenda: budget");
    row("later colons kept", "DESCRIPTION:Call: 10:00", dropped, "Call: 10:00");
    // Only the first colon outside quotes splits the line; a second property on the same line
    // stays in the text.
    row("two summaries", "SUMMARY:ASUMMARY:B", dropped, "ASUMMARY:B");
    // A line without a colon has empty text, so only the prefix remains in the cell.
    row("no colon", "SUMMARY", dropped, "");
    // LineBreaksAsComma turns each line-break escape into a comma and a space.
    row("location line breaks", "LOCATION:Room 4\\nMain street\\rGate 2", comma,
        "Room 4, Main street, Gate 2");
    // A trailing line break still leaves its comma and space.
    row("location escapes", "LOCATION:A\\, B\\N", comma, "A, B, ");
    // In comma mode a doubled backslash before n also reads as a line break.
    row("location, backslash before a line break", "LOCATION:a\\\\nb", comma, "a, b");
    // A lone backslash at the end of the value is dropped.
    row("backslash at the end", "SUMMARY:a\\,b\\", dropped, "a,b");
    // AsWritten copies the value with its escapes untouched.
    row("categories as written", "CATEGORIES:Work\\,Home\\n", TextClean::AsWritten,
        "Work\\,Home\\n");
    row("every escape", "SUMMARY:a\\nb\\Nc\\,d\\;e\\\\f\\rg\\Rh", dropped, "abc,d;efgh");
    row("every escape, location", "LOCATION:a\\nb\\Nc\\,d\\;e\\\\f\\rg\\Rh", comma,
        "a, b, c,d;ef, g, h");
    // In runs of backslashes before r or n, everything between the letters is dropped, which
    // leaves abc.
    row("backslashes before line breaks", "SUMMARY:a\\\\\\rnb\\\\\\\\nc\\\\\\\\\\\\", dropped,
        "abc");
    // Escapes next to multi-byte characters remove only their own bytes and leave the bytes of the
    // characters whole.
    row("characters of several bytes by escapes",
        "SUMMARY:\xC3\xA9\\n\xF0\x9F\x98\x80\\,\xE2\x82\xAC\\\\\xC3\xA9", dropped,
        "\xC3\xA9\xF0\x9F\x98\x80,\xE2\x82\xAC\xC3\xA9");
}

void TestEventValues::text()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, clean);
    QFETCH(QByteArray, expected);
    // The prefix checks that appendCleanText appends to the cell rather than replacing its
    // content.
    QByteArray cell = "kept:";
    appendCleanText(cell, textValue(lines), TextClean(clean));
    QCOMPARE(cell, "kept:" + expected);
}

void TestEventValues::textInPieces_data()
{
    text_data();
}

void TestEventValues::textInPieces()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, clean);
    QFETCH(QByteArray, expected);
    const QByteArrayView value = textValue(lines);
    // A fresh TextCleaner for each call carries its state only across the pieces of one value,
    // such as a backslash that ends one piece.
    const auto cleaned = [clean](const QList<QByteArrayView> &pieces) {
        TextCleaner cleaner{TextClean(clean)};
        QByteArray text;
        for (const QByteArrayView piece : pieces) {
            const qsizetype at = text.size();
            // Each piece gets room for its own size plus one byte; clean returns the end of what
            // it wrote, and truncate cuts the buffer back to that end.
            text.resize(at + piece.size() + 1);
            text.truncate(cleaner.clean(piece, text.data() + at) - text.constData());
        }
        return text;
    };
    // Cut in three at every two places, an escape's backslash at the end of one
    // piece, a character's bytes in two.
    for (qsizetype first = 0; first <= value.size(); ++first) {
        // Both cuts run from 0 to the size inclusive, so empty first, middle and last pieces are
        // tried too; a value of 3 bytes gives 10 cut pairs.
        for (qsizetype second = first; second <= value.size(); ++second) {
            QCOMPARE(cleaned({value.first(first), value.sliced(first, second - first),
                              value.sliced(second)}),
                     expected);
        }
        // What follows a settled start may be cleaned on its own.
        const qsizetype settled = settledSize(value, first);
        // settledSize returns a cut at or before first, and cleaning the two halves apart must
        // give the whole result.
        QVERIFY(settled <= first);
        QCOMPARE(cleaned({value.first(settled)}) + cleaned({value.sliced(settled)}), expected);
    }
}

void TestEventValues::cleanStart_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("clean");
    QTest::addColumn<int>("characters");
    const int dropped = int(TextClean::LineBreaksDropped);
    const int comma = int(TextClean::LineBreaksAsComma);
    const auto times = [](const char *text, int count) {
        return QByteArray(text).repeated(count);
    };
    // With 999 plain characters first, the limit of 1000 falls at or inside the escape that
    // follows.
    const QByteArray a999 = times("a", 999);
    // Cleaned, 999 a's, a comma and b make 1001 characters, so the first 1000 end with the comma
    // and more is true.
    QTest::newRow("the cut right after an escape") << a999 + "\\,b" << dropped << 1000;
    // In comma mode the escape becomes two characters, so the cut at 1000 falls between the comma
    // and its space.
    QTest::newRow("the cut inside a line break") << a999 + "\\nb" << comma << 1000;
    QTest::newRow("a dropped line break after the cut") << a999 + "b\\n" << dropped << 1000;
    QTest::newRow("a dropped backslash after the cut") << a999 + "b\\\\" << dropped << 1000;
    QTest::newRow("an escaped comma after the cut") << a999 + "b\\," << dropped << 1000;
    QTest::newRow("several bytes at the cut")
        << times("\xC3\xA9", 999) + "\\;\xF0\x9F\x98\x80" << dropped << 1000;
    // The value is shorter than the limit: it is copied whole and more must be false.
    QTest::newRow("no cut") << QByteArray("a\\nb") << dropped << 1000;
    // Pieces of cleanPieceBytes: escapes and characters cut between them.
    const int piece = int(cleanPieceBytes);
    for (const char *escape : {"\\n", "\\N", "\\,", "\\;", "\\\\", "\\\\rn"}) {
        QTest::addRow("%s across pieces", escape)
            << times("a", piece - 1) + escape + "b" << dropped << piece + 10;
        QTest::addRow("%s across pieces, location", escape)
            << times("a", piece - 1) + escape + "b" << comma << piece + 10;
    }
    // The three-byte character starts on the last byte of the first piece; a limit of piece
    // characters ends right after it.
    QTest::newRow("a character across pieces")
        << times("z", piece - 1) + "\xE2\x82\xAC\\nx" << dropped << piece;
    // In comma mode the escape fills the last two bytes of the first piece, and the limit of piece
    // characters ends right after the comma and space.
    QTest::newRow("a character across pieces at the cut")
        << times("z", piece - 2) + "\\n\xE2\x82\xAC" + "x" << comma << piece;
    // The cleaned value has 200,000 characters, so only the first 1000 may be produced.
    QTest::newRow("huge, escaped") << times("ab\\n", 100000) << dropped << 1000;
}

void TestEventValues::cleanStart()
{
    QFETCH(QByteArray, value);
    QFETCH(int, clean);
    QFETCH(int, characters);
    QByteArray whole;
    // The expected start is cut from the whole cleaned text, so both paths must agree character
    // for character.
    appendCleanText(whole, value, TextClean(clean));
    QByteArray start = "kept:";
    const bool more = appendCleanStart(start, value, TextClean(clean), characters);
    QCOMPARE(start, "kept:" + whole.first(leadingCharactersSize(whole, characters)));
    // more is true only when the cleaned text has more characters than were asked for.
    QCOMPARE(more, characterCount(whole) > characters);
}

void TestEventValues::attendees_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("expected");
    const auto row = [](const char *name, QByteArrayList lines, const char *expected) {
        QTest::newRow(name) << lines << QByteArray(expected);
    };
    row("quoted name and address",
        {"ATTENDEE;CN=\"Ann Lee\";ROLE=REQ-PARTICIPANT;EMAIL=\"ann@x.org\":mailto:ann@x.org"},
        "Ann Lee (ann@x.org)");
    // Each attendee adds its name, then its address in parentheses when it has one, with a comma
    // and a space between attendees.
    row("two attendees",
        {"ATTENDEE;CN=\"Ann\";EMAIL=\"a@x\":mailto:a@x", "ATTENDEE;CN=\"Bob\":mailto:b@x"},
        "Ann (a@x), Bob");
    row("unquoted name", {"ATTENDEE;CN=Front desk;RSVP=TRUE:mailto:f@x"}, "Front desk");
    row("name last", {"ATTENDEE;ROLE=CHAIR;CN=Ann:mailto:a@x"}, "Ann");
    row("address last", {"ATTENDEE;CN=Ann;EMAIL=a@x:mailto:a@x", "ATTENDEE;CN=Bob:mailto:b"},
        "Ann (a@x), Bob");
    // Output follows the order of the parameters: an address before the name writes the
    // parentheses first, after an empty name.
    row("address first", {"ATTENDEE;EMAIL=a@x;CN=Ann:mailto:a@x"}, " (a@x), Ann");
    row("colon and semicolon in quotes", {"ATTENDEE;CN=\"Doe: J; Sr\";EMAIL=j@d:mailto:j@d"},
        "Doe: J; Sr (j@d)");
    row("names in any case", {"attendee;cn=ann;Email=a@x:mailto:a@x"}, "ann (a@x)");
    // An attendee with neither name nor address adds nothing, not even a separator.
    row("no parameters", {"ATTENDEE:mailto:a@x", "ATTENDEE;CN=Bob:mailto:b"}, "Bob");
    row("neither name nor address", {"ATTENDEE;ROLE=CHAIR:mailto:a@x"}, "");
    // Only the property name ATTENDEE, in any case, is read; ATTENDEES is ignored.
    row("other property", {"ATTENDEES;CN=Ann:x"}, "");
    // Text after the colon that starts the value is not searched for parameters.
    row("parameters in the value", {"ATTENDEE;ROLE=X:mailto:a;CN=Eve"}, "");
    // An unclosed quote takes the rest of the line as the name.
    row("unclosed quote", {"ATTENDEE;CN=\"Ann:mailto:a"}, "Ann:mailto:a");
}

void TestEventValues::attendees()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, expected);
    QByteArray cell;
    for (const QByteArray &line : lines)
        appendAttendee(cell, line);
    QCOMPARE(cell, expected);
}

void TestEventValues::hours_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *name, double seconds, const char *separator,
                        const char *expected) {
        QTest::newRow(name) << seconds << QString::fromLatin1(separator)
                            << QString::fromLatin1(expected);
    };
    // The 59 seconds are dropped, and 90 whole minutes are 1.5 hours, printed with two decimals.
    row("90 whole minutes", 90 * 60 + 59, ".", "1.50");
    row("90 whole minutes, comma", 90 * 60 + 59, ",", "1,50");
    // 20 minutes are 0.333 hours, rounded to 0.33.
    row("20 minutes", 20 * 60, ".", "0.33");
    row("50 minutes", 50 * 60, ",", "0,83");
    // Minus 60 seconds is about -0.0167 hours, printed as -0.02.
    row("one minute before", -60, ".", "-0.02");
    // Less than a minute before truncates to zero minutes, printed without a minus sign.
    row("less than a minute before", -59, ",", "0,00");
    row("a day", 86400, ",", "24,00");
    // 100 times 366 days are 878,400 hours, printed with two decimals and no group separators.
    row("many years", 100.0 * 366 * 86400, ".", "878400.00");
}

void TestEventValues::hours()
{
    // Also run under a locale whose decimal mark is ",": the separator decides.
    QFETCH(double, seconds);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    const double start = 1715765400; // 2024-05-15 09:30:00 UTC
    QCOMPARE(hoursText(hoursBetween(start, start + seconds), separator), expected);
}

void TestEventValues::characters()
{
    // Seven bytes, a one-byte, a two-byte and a four-byte character, count as 3.
    QCOMPARE(characterCount(QByteArrayView("a\xC3\xA9\xF0\x9F\x98\x80")), 3);
    // The UTF-16 overload counts the surrogate pair as one character.
    QCOMPARE(characterCount(QStringView(u"a\u00E9\U0001F600")), 3);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestEventValues)
#include "tst_event_values.moc"
