/*
 * Stateless string helpers that prepare a name for opening and tell by its ending whether it is
 * VOX.
 */
#include "NameRules.h"

#include "Addresses.h"
#include "VVTools.h"

#include <QUrl>

namespace NameRules {

QString CommandLineText(const QStringList& arguments) {
    return arguments.join(QLatin1Char(' '));
}

QString StripQuotes(const QString& text) {
    QString name = text;
    if (name.startsWith(QLatin1Char('"')))
        name.remove(0, 1);
    // Tested on what the first step left, so a lone quote gives an empty string.
    if (name.endsWith(QLatin1Char('"')))
        name.chop(1);
    return name;
}

bool IsVoxName(const QString& name) {
    return VVTools::HasVoxEnding(Addresses::IsWebAddress(name) ? QUrl(name).path() : name);
}

} // namespace NameRules
