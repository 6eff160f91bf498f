#include "NameRules.h"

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
    if (name.endsWith(QLatin1Char('"')))
        name.chop(1);
    return name;
}

bool IsWebAddress(const QString& name) {
    if (!name.contains(QStringLiteral("://")))
        return false;
    const QUrl url(name);
    return url.isValid() && !url.scheme().isEmpty() && !url.isLocalFile();
}

bool IsVoxName(const QString& name) {
    return VVTools::HasVoxEnding(IsWebAddress(name) ? QUrl(name).path() : name);
}

} // namespace NameRules
