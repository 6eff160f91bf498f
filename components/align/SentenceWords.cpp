/*
 * Gathers a lower-cased sentence into words, one character at a time: Split decides what belongs
 * to a word, and Take finishes it. Split drops apostrophes before a word and Take those after it,
 * so "dogs'" becomes "dogs".
 */
#include "SentenceWords.h"

namespace SentenceWords {
namespace {

bool IsApostrophe(QChar c) {
    return c == QLatin1Char('\'') || c == QChar(0x2019) || c == QChar(0x2018) || c == QChar(0x02BC);
}

void Take(QStringList& words, QString& word) {
    while (!word.isEmpty() && word.back() == QLatin1Char('\''))
        word.chop(1);
    if (!word.isEmpty())
        words.append(word);
    word.clear();
}

} // namespace

QStringList Split(const QString& sentence) {
    QStringList words;
    QString word;
    for (const QChar c : sentence.toLower()) {
        if (c.isLetterOrNumber() || c.isMark())
            word.append(c);
        else if (IsApostrophe(c) && !word.isEmpty())
            word.append(QLatin1Char('\''));
        else
            Take(words, word);
    }
    // The sentence may end without a separator, which would leave its last word behind.
    Take(words, word);
    return words;
}

} // namespace SentenceWords
