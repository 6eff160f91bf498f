/*
 * Checks how typed times are parsed or refused, how a parsed time becomes a position in the file,
 * and how the time remaining is worded. The tests are data-driven: Qt Test runs each function
 * ending in _data first, then calls its partner once per row. QFETCH finds a value by column name,
 * so names and types must match those given to addColumn. Parse returns a target that may be empty
 * and fills in a cause, and the resolve test passes that target on to Resolve.
 */
#include "TimeEntry.h"
#include "TimeRemaining.h"

#include <QTest>

// The typed times of Go to Time and the status line's time remaining.
class TestTimeEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void refused_data();
    void refused();
    void resolve_data();
    void resolve();
    void remaining_data();
    void remaining();
};

void TestTimeEntry::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("relative");
    QTest::newRow("minutes and seconds") << "1:02" << 62.0 << false;
    // 1 * 3600 + 2 * 60 + 3.5 = 3723.5.
    QTest::newRow("hours, minutes, seconds and tenths") << "01:02:03.5" << 3723.5 << false;
    QTest::newRow("seconds") << "62" << 62.0 << false;
    // A leading sign is what makes a time relative, and the seconds keep that sign.
    QTest::newRow("back") << "-5" << -5.0 << true;
    QTest::newRow("ahead") << "+5" << 5.0 << true;
    QTest::newRow("ahead by minutes") << "+1:30" << 90.0 << true;
    QTest::newRow("decimal comma, blanks around") << " 2,5 " << 2.5 << false;
    // The limit of 59 holds only for parts after a colon, so the first part may be larger: 90 * 60
    // = 5400.
    QTest::newRow("minutes past 59 before the first colon") << "90:00" << 5400.0 << false;
}

void TestTimeEntry::parse() {
    QFETCH(QString, text);
    QFETCH(double, seconds);
    QFETCH(bool, relative);
    QString cause;
    const auto target = TimeEntry::Parse(text, cause);
    // Prints the cause when a row is refused, and leaves the test before the empty target is
    // dereferenced.
    QVERIFY2(target, qPrintable(cause));
    QCOMPARE(target->seconds, seconds);
    QCOMPARE(target->relative, relative);
}

void TestTimeEntry::refused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cause");
    const QString examples = "Type a time such as 1:02, 01:02:03.5, 62, -5 or +5.";
    // Blank text gets the examples alone, as there is nothing to quote.
    QTest::newRow("empty") << "  " << examples;
    QTest::newRow("words") << "ten" << "\"ten\" is not a time. " + examples;
    QTest::newRow("sign alone") << "-" << "\"-\" is not a time. " + examples;
    QTest::newRow("empty part") << "1::2" << "\"1::2\" is not a time. " + examples;
    QTest::newRow("four parts") << "1:2:3:4" << "\"1:2:3:4\" is not a time. " + examples;
    QTest::newRow("fraction before a colon") << "1.5:00" << "\"1.5:00\" is not a time. " + examples;
    QTest::newRow("two signs") << "+-5" << "\"+-5\" is not a time. " + examples;
    QTest::newRow("exponent") << "1e3" << "\"1e3\" is not a time. " + examples;
    // Arabic-Indic one and two: Unicode counts them as digits, but they are refused here.
    QTest::newRow("other digits") << "\u0661\u0662" << "\"\u0661\u0662\" is not a time. " + examples;
    // Well formed but out of range, so the cause names the limit and leaves out the examples.
    QTest::newRow("60 seconds") << "1:60" << "\"1:60\": minutes and seconds after a colon go up to 59.";
    QTest::newRow("60 minutes") << "1:60:00"
                                << "\"1:60:00\": minutes and seconds after a colon go up to 59.";
    QTest::newRow("too long") << "1000:00:00" << "\"1000:00:00\" is more than 999 hours.";
}

void TestTimeEntry::refused() {
    QFETCH(QString, text);
    QFETCH(QString, cause);
    QString given;
    QVERIFY(!TimeEntry::Parse(text, given));
    QCOMPARE(given, cause);
}

void TestTimeEntry::resolve_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("target");
    QTest::newRow("absolute") << "1:02" << 10.0 << 100.0 << 62.0;
    QTest::newRow("back") << "-5" << 10.0 << 100.0 << 5.0;
    // 3 - 5 = -2, held at the start.
    QTest::newRow("back past the start") << "-5" << 3.0 << 100.0 << 0.0;
    // 98 + 5 = 103, held at the duration of 100.
    QTest::newRow("ahead past the end") << "+5" << 98.0 << 100.0 << 100.0;
    QTest::newRow("past the end") << "2:00" << 0.0 << 100.0 << 100.0;
    // A duration of 0 stands for an unknown length, so there is no upper limit and 103 stays.
    QTest::newRow("length not known") << "+5" << 98.0 << 0.0 << 103.0;
}

void TestTimeEntry::resolve() {
    QFETCH(QString, text);
    QFETCH(double, position);
    QFETCH(double, duration);
    QFETCH(double, target);
    QString cause;
    const auto parsed = TimeEntry::Parse(text, cause);
    QVERIFY(parsed);
    QCOMPARE(TimeEntry::Resolve(*parsed, position, duration), target);
}

void TestTimeEntry::remaining_data() {
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("normal rate") << 10.0 << 70.0 << 1.0 << "1:00 left";
    // 60 seconds of sound at rate 0.6 last 60 / 0.6 = 100 seconds.
    QTest::newRow("slower takes longer") << 10.0 << 70.0 << 0.6 << "1:40 left";
    QTest::newRow("faster takes less") << 0.0 << 600.0 << 2.0 << "5:00 left";
    QTest::newRow("last part of a second") << 69.8 << 70.0 << 1.0 << "0:01 left";
    // As the clocks show them: 0:00 of 1:37.
    QTest::newRow("adds up with the clocks") << 0.4 << 97.6 << 1.0 << "1:37 left";
    // In whole seconds as on the clocks, 97 - 30 = 67, which is 1:07; the exact difference of 66.7
    // cut down would give 1:06.
    QTest::newRow("adds up mid-file") << 30.9 << 97.6 << 1.0 << "1:07 left";
    QTest::newRow("at the end") << 70.0 << 70.0 << 1.0 << "0:00 left";
    QTest::newRow("an hour and more") << 0.0 << 3723.0 << 1.0 << "1:02:03 left";
    QTest::newRow("length not known") << 5.0 << 0.0 << 1.0 << "";
    // A rate of 0 gives no finite time, so the text is empty, as for an unknown length.
    QTest::newRow("no rate") << 5.0 << 70.0 << 0.0 << "";
}

void TestTimeEntry::remaining() {
    QFETCH(double, position);
    QFETCH(double, duration);
    QFETCH(double, rate);
    QFETCH(QString, text);
    QCOMPARE(TimeRemaining::Text(position, duration, rate), text);
}

QTEST_MAIN(TestTimeEntry)
#include "test_TimeEntry.moc"
