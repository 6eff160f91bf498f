#include "Redaction.h"

#include <QRegularExpression>

namespace Redaction {

QString WithoutPasswords(const QString& text) {
    // scheme://user:password@ up to the first '@' of the address's authority.
    static const QRegularExpression password(
        QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^/?#\\s:@]*):[^/?#\\s@]*@"));
    QString result = text;
    return result.replace(password, QStringLiteral("\\1@"));
}

} // namespace Redaction
