/*
 * Checks, row by row, that SentenceWords::Split lower-cases a sentence and cuts it at everything
 * but letters, digits and apostrophes inside words.
 */
#include "SentenceWords.h"

#include <QtTest>

// How a typed sentence becomes the words looked up in the recogniser's dictionary.
class TestSentenceWords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void Split_data() {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("case and full stop")
            << "He was not an ill-disposed young man."
            << QStringList{"he", "was", "not", "an", "ill", "disposed", "young", "man"};
        // The typographic apostrophe doubles as a closing quote: inside a word it becomes a plain
        // one, at the end it is dropped.
        QTest::newRow("apostrophes inside words, quotes around them")
            << "'Don't,' she said: \u2018it\u2019s John\u2019s.\u2019"
            << QStringList{"don't", "she", "said", "it's", "john's"};
        // A full stop separates even between digits, so 3.5 gives two words.
        QTest::newRow("digits stay")
            << "Room 12b, 3.5 metres" << QStringList{"room", "12b", "3", "5", "metres"};
        QTest::newRow("letters beyond ASCII, dashes and spaces of every kind")
            << QStringLiteral("Caf\u00e9\u2014na\u00efve\u00a0\tNEW\nline")
            << QStringList{QStringLiteral("caf\u00e9"), QStringLiteral("na\u00efve"), "new",
                           "line"};
        // A sentence without words gives an empty list, not a list holding an empty string.
        QTest::newRow("nothing but signs") << "\u201c\u2026\u201d -- ?!" << QStringList{};
        QTest::newRow("an apostrophe alone") << "' '' x'" << QStringList{"x"};
    }
    void Split() {
        QFETCH(QString, sentence);
        QFETCH(QStringList, words);
        QCOMPARE(SentenceWords::Split(sentence), words);
    }
};

QTEST_GUILESS_MAIN(TestSentenceWords)
#include "test_SentenceWords.moc"
