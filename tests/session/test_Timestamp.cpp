#include "Timestamp.h"

#include <QTest>

using Format = Timestamp::Format;
Q_DECLARE_METATYPE(Format)

class TestTimestamp : public QObject {
    Q_OBJECT

    // mark placed so that its first `within` characters are the last ones Position reads.
    static QString Padded(qsizetype within, const char* mark) {
        return QString(Timestamp::ScanLength - within, QLatin1Char('x')) + QLatin1String(mark) +
               QStringLiteral(" then");
    }

private Q_SLOTS:
    void text_data() {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("offset");
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0.0 << 0.0 << Format::Bracketed << "[00:00:00]";
        QTest::newRow("start, tenths") << 0.0 << 0.0 << Format::BracketedTenths << "[00:00:00.0]";
        QTest::newRow("tenths cut, not rounded")
            << 59.95 << 0.0 << Format::BracketedTenths << "[00:00:59.9]";
        QTest::newRow("seconds cut") << 59.95 << 0.0 << Format::Plain << "00:00:59";
        QTest::newRow("a tenth in binary") << 0.3 << 0.0 << Format::Hashed << "#00:00:00-3#";
        QTest::newRow("ten hours") << 36000.0 << 0.0 << Format::Bracketed << "[10:00:00]";
        QTest::newRow("past 99 hours") << 360000.0 << 0.0 << Format::Plain << "100:00:00";
        QTest::newRow("offset") << 59.95 << 3600.1 << Format::Hashed << "#01:01:00-0#";
        QTest::newRow("offset, plain") << 62.0 << 7200.0 << Format::Plain << "02:01:02";
        QTest::newRow("below 0") << -4.0 << 0.0 << Format::Bracketed << "[00:00:00]";
        QTest::newRow("not a number") << qQNaN() << 0.0 << Format::Bracketed << "[00:00:00]";
    }
    void text() {
        QFETCH(double, position);
        QFETCH(double, offset);
        QFETCH(Format, format);
        QFETCH(QString, text);
        QCOMPARE(Timestamp::Text(position, offset, format), text);
    }

    // Every format reads back as the position it was made from, to its precision.
    void formatsReadBack_data() {
        QTest::addColumn<double>("offset");
        QTest::newRow("no offset") << 0.0;
        QTest::newRow("offset") << 5400.0;
    }
    void formatsReadBack() {
        QFETCH(double, offset);
        for (Format format : Timestamp::Formats()) {
            const QString text = Timestamp::Text(3723.4, offset, format);
            const std::optional<double> position = Timestamp::Position(text, offset);
            QVERIFY2(position, qPrintable(text));
            const bool tenths = format == Format::BracketedTenths || format == Format::Hashed;
            QVERIFY2(qAbs(*position - (tenths ? 3723.4 : 3723.0)) < 1e-6, qPrintable(text));
            QCOMPARE(Timestamp::FormatOf(Timestamp::Pattern(format)), format);
        }
    }

    void position_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("position");
        QTest::newRow("mm:ss") << "12:34" << 0.0 << 754.0;
        QTest::newRow("h:mm:ss") << "1:02:03" << 0.0 << 3723.0;
        QTest::newRow("bracketed in words") << "said [00:01:02.5] then" << 0.0 << 62.5;
        QTest::newRow("hashed") << "#10:00:00-1#" << 0.0 << 36000.1;
        QTest::newRow("plain, first of two") << "00:00:07 00:00:09" << 0.0 << 7.0;
        QTest::newRow("offset") << "[01:00:10]" << 3600.0 << 10.0;
        QTest::newRow("before the offset") << "[00:00:10]" << 60.0 << -50.0;
        QTest::newRow("range") << "00:01:02-00:01:05" << 0.0 << 62.0;
        QTest::newRow("line breaks around") << "\n\t 00:59\n" << 0.0 << 59.0;
        QTest::newRow("mark ending at the limit") << Padded(7, "1:02:03") << 0.0 << 3723.0;
        QTest::newRow("fraction ending at the limit") << Padded(9, "1:02:03.4") << 0.0 << 3723.4;
    }
    void position() {
        QFETCH(QString, text);
        QFETCH(double, offset);
        QFETCH(double, position);
        const std::optional<double> found = Timestamp::Position(text, offset);
        QVERIFY(found);
        QVERIFY2(qAbs(*found - position) < 1e-6, qPrintable(QString::number(*found)));
    }

    // The mark the word processor's cursor stands in or after: the last one starting at or before
    // it, in any of the formats.
    void positionBefore_data() {
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<int>("at");
        QTest::addColumn<double>("position"); // NaN: none
        const QString two = QStringLiteral("[00:01:02] first, then 00:02:03 and more");
        QTest::newRow("in the first") << two << 3 << 62.0;
        QTest::newRow("at the second's start") << two << 23 << 123.0;
        QTest::newRow("between") << two << 15 << 62.0;
        QTest::newRow("after both") << two << int(two.size()) << 123.0;
        QTest::newRow("before any") << "words [00:01:02]" << 2 << qQNaN();
        QTest::newRow("hashed") << "x #00:01:02-5# y" << 16 << 62.5;
        QTest::newRow("none") << "no mark here" << 5 << qQNaN();
    }
    void positionBefore() {
        QFETCH(QString, paragraph);
        QFETCH(int, at);
        QFETCH(double, position);
        const std::optional<double> found = Timestamp::PositionBefore(paragraph, at, 0);
        QCOMPARE(found.has_value(), !qIsNaN(position));
        if (found)
            QCOMPARE(*found, position);
    }

    void noTimestamp_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "no time here";
        QTest::newRow("a number") << "1234";
        QTest::newRow("minutes past 59") << "1:75:00";
        QTest::newRow("seconds past 59") << "12:61";
        QTest::newRow("four parts") << "10:30:45:12";
        QTest::newRow("too many hour digits") << "1234:00:00";
        QTest::newRow("mark cut after its minutes") << Padded(4, "1:02:03");
        QTest::newRow("mark cut after its seconds") << Padded(7, "1:02:03.4");
        QTest::newRow("mark cut in its fraction") << Padded(8, "1:02:03.45");
        QTest::newRow("mark beyond the part read")
            << QString(Timestamp::ScanLength, QLatin1Char('x')) + "[00:01:00]";
        QTest::newRow("huge") << QString(20 * 1024 * 1024, QLatin1Char('7'));
    }
    void noTimestamp() {
        QFETCH(QString, text);
        QCOMPARE(Timestamp::Position(text, 0), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestTimestamp)
#include "test_Timestamp.moc"
