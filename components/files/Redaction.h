#pragma once

#include <QString>

namespace Redaction {

// The text with the password of every address in it removed ("http://ann:secret@host/x" becomes
// "http://ann@host/x"), for anything shown to the typist: an address typed with its password
// must not stand on the screen, in a message or in the status line.
QString WithoutPasswords(const QString& text);

} // namespace Redaction
