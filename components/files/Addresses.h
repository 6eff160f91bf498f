#pragma once

#include <QString>

// Which names are web addresses and which are local files. Opening, resuming, the waveform, the
// media controls and the player all ask this one rule, so a name is the same thing to each.
namespace Addresses {

// A name the player fetches over a network: a scheme (a letter, then letters, digits, '+', '-'
// or '.') and "://" at its very start, as the player's engine reads names, whether or not the
// rest is a valid address. A file: address ("file:///d/memo.wav", any letter case) names a local
// file, as does every other name.
bool IsWebAddress(const QString& name);

// The local file that a name which is not a web address stands for: the file of a file: address
// (its path decoded), any other name as it stands.
QString LocalFileOf(const QString& name);

} // namespace Addresses
