/*
 * Gives the desktop fixed facts about the program and passes its one working command, Raise, to
 * the function handed to the constructor.
 */
#include "MprisRootAdaptor.h"

#include <utility>

MprisRootAdaptor::MprisRootAdaptor(QObject* object, std::function<void()> raise)
    : QDBusAbstractAdaptor(object), raise_(std::move(raise)) {
}

QString MprisRootAdaptor::Identity() const {
    return QStringLiteral("Auralis 2000");
}

QString MprisRootAdaptor::DesktopEntry() const {
    return QStringLiteral("Auralis2000");
}

QStringList MprisRootAdaptor::SupportedUriSchemes() const {
    // Keep in step with the schemes MprisPlayerAdaptor::OpenUri accepts; it ignores others.
    return {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")};
}

QStringList MprisRootAdaptor::SupportedMimeTypes() const {
    // AURALIS_MIME_TYPES: the desktop file's MimeType list, read by the build.
    return QStringLiteral(AURALIS_MIME_TYPES).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

void MprisRootAdaptor::Raise() {
    raise_();
}
