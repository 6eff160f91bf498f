#pragma once

#include <QString>
#include <QStringList>

// A typed sentence as the recogniser's dictionary spells its words: lower case, split at
// whatever is neither a letter, a digit nor an apostrophe inside a word ("don't" stays one
// word, 'quoted' loses its quotes, typographic apostrophes count as plain ones). Numbers stay
// as their digits, which the dictionary lacks. Pure; any thread.
namespace SentenceWords {

QStringList Split(const QString& sentence);

} // namespace SentenceWords
