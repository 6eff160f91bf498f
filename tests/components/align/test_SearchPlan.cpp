#include "SearchPlan.h"

#include <QtTest>

namespace {

using Spans = std::vector<SearchPlan::Span>;

QString Text(const Spans& spans) {
    QStringList parts;
    for (const SearchPlan::Span& span : spans)
        parts << QStringLiteral("%1-%2").arg(span.start).arg(span.end);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Where auralis-align looks in turn, and how a window is cut for the cores.
class TestSearchPlan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The near window first (30 s before the position, 3 after, within the window asked for),
    // then the whole, unless they are the same.
    void Windows_data() {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("near");
        QTest::addColumn<QString>("windows");
        QTest::newRow("the player's window") << 510.0 << 630.0 << 600.0 << "570-603 510-630";
        QTest::newRow("near the start of the file") << 0.0 << 60.0 << 10.0 << "0-13 0-60";
        QTest::newRow("near the end of the window") << 0.0 << 100.0 << 98.0 << "68-100 0-100";
        QTest::newRow("position outside the window") << 0.0 << 100.0 << 150.0 << "70-100 0-100";
        QTest::newRow("a short window, searched once") << 40.0 << 70.0 << 68.0 << "40-70";
    }
    void Windows() {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, near);
        QFETCH(QString, windows);
        QCOMPARE(Text(SearchPlan::Windows(from, to, near)), windows);
    }

    // Parts of equal length, each overlapping the next by the time the sentence may take (2 s
    // and 0.5 s a word: 6 s for 8 words), that cover the window; short windows whole.
    void Parts_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("words");
        QTest::addColumn<QString>("parts");
        QTest::newRow("two") << 570.0 << 606.0 << 2 << 8 << "570-591 585-606";
        QTest::newRow("a short sentence") << 570.0 << 606.0 << 2 << 3 << "570-589.75 586.25-606";
        QTest::newRow("three") << 0.0 << 95.0 << 3 << 6 << "0-35 30-65 60-95";
        QTest::newRow("one core") << 0.0 << 100.0 << 1 << 8 << "0-100";
        QTest::newRow("too short to cut") << 5.0 << 17.0 << 2 << 8 << "5-17";
        QTest::newRow("just long enough") << 0.0 << 13.0 << 2 << 8 << "0-9.5 3.5-13";
    }
    void Parts() {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(int, count);
        QFETCH(int, words);
        QFETCH(QString, parts);
        QCOMPARE(Text(SearchPlan::Parts({start, end}, count, SearchPlan::SpokenSeconds(words))),
                 parts);
    }
};

QTEST_GUILESS_MAIN(TestSearchPlan)
#include "test_SearchPlan.moc"
