#include "Addresses.h"

#include <QRegularExpression>
#include <QUrl>

namespace Addresses {
namespace {

// The scheme of an address, captured.
const QRegularExpression& SchemeStart() {
    static const QRegularExpression scheme(QStringLiteral("\\A([A-Za-z][A-Za-z0-9+.-]*)://"));
    return scheme;
}

bool IsFileAddress(const QRegularExpressionMatch& match) {
    return match.hasMatch() &&
           match.capturedView(1).compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool IsWebAddress(const QString& name) {
    const QRegularExpressionMatch match = SchemeStart().match(name);
    return match.hasMatch() && !IsFileAddress(match);
}

QString LocalFileOf(const QString& name) {
    return IsFileAddress(SchemeStart().match(name)) ? QUrl(name).toLocalFile() : name;
}

} // namespace Addresses
