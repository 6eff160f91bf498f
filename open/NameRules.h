#pragma once

#include <QString>
#include <QStringList>

// How typed or passed texts become names to open. Shared by the command line and the Open URL
// dialog.
namespace NameRules {

// The program's arguments as the one text the opening routines expect: joined with single blanks,
// so an unquoted name with blanks arrives whole.
QString CommandLineText(const QStringList& arguments);

// Removes one double quote at the start and one at the end where present.
QString StripQuotes(const QString& text);

// A local name whose file part ends in ".vox", or a web address whose path does (query and
// fragment ignored); any letter case.
bool IsVoxName(const QString& name);

} // namespace NameRules
