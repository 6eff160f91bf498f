/*
 * Publishes the two adaptors on the bus and reports the player's changes there. The player's
 * signals, the volume's Changed and RateChanged all lead to Refresh, which reads the properties
 * afresh, compares them with told_ and sends only the differences. bus_ is set only once Start has
 * succeeded, and until then Refresh and SendSeeked do nothing.
 */
#include "MprisService.h"

#include "MediaPlayerControl.h"
#include "MprisPlayerAdaptor.h"
#include "MprisRootAdaptor.h"
#include "MprisValues.h"

#include <QDBusMessage>
#include <QMetaProperty>
#include <unistd.h>
#include <utility>

namespace {

const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

MprisService::MprisService(MprisContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)) {
    new MprisRootAdaptor(this, context_.raise);
    // The adaptor keeps a reference to the context, so it must get the member, not the
    // constructor's moved-from argument. Both adaptors are children of this object, which is how
    // QtDBus finds them to export.
    player_ = new MprisPlayerAdaptor(this, context_);
    MediaPlayerControl* player = &context_.player;
    connect(player, &MediaPlayerControl::PlayStateChanged, this, &MprisService::Refresh);
    connect(player, &MediaPlayerControl::OpenStateChanged, this, &MprisService::Refresh);
    connect(player, &MediaPlayerControl::DurationChanged, this, &MprisService::Refresh);
    // The status depends on where the player stands, too.
    connect(player, &MediaPlayerControl::PositionChanged, this, [this](double, double position) {
        // Refreshing first lets clients have the new status before they hear of the jump.
        Refresh();
        SendSeeked(position);
    });
    connect(player_, &MprisPlayerAdaptor::Changed, this, &MprisService::Refresh);
}

MprisService::~MprisService() {
    if (bus_) {
        bus_->unregisterService(serviceName_);
        bus_->unregisterObject(ObjectPath);
    }
}

bool MprisService::Start(const QDBusConnection& bus) {
    if (bus_)
        return false;
    QDBusConnection connection = bus;
    // The object goes up before the name, so that a client that sees the name appear finds the
    // object there.
    if (!connection.registerObject(ObjectPath, this, QDBusConnection::ExportAdaptors))
        return false;
    if (!TakeName(connection)) {
        connection.unregisterObject(ObjectPath);
        return false;
    }
    bus_ = connection;
    // Clients read the first values themselves; this is the baseline that later changes are
    // measured against.
    told_ = Values();
    return true;
}

bool MprisService::TakeName(QDBusConnection& bus) {
    // With process id 4242, the second choice ends in ".instance4242".
    for (const QString& name : QStringList{BaseName, BaseName + QStringLiteral(".instance") +
                                                         QString::number(getpid())}) {
        if (bus.registerService(name)) {
            serviceName_ = name;
            return true;
        }
    }
    return false;
}

void MprisService::RateChanged() {
    Refresh();
}

void MprisService::Refresh() {
    if (!bus_)
        return;
    const QVariantMap now = Values();
    QVariantMap changed;
    for (auto value = now.cbegin(); value != now.cend(); ++value)
        if (told_.value(value.key()) != value.value())
            changed.insert(value.key(), value.value());
    // Position signals can come often while the status stays the same; this keeps them from
    // flooding the bus.
    if (changed.isEmpty())
        return;
    told_ = now;
    QDBusMessage signal = QDBusMessage::createSignal(ObjectPath, PropertiesInterface,
                                                     QStringLiteral("PropertiesChanged"));
    // The empty list is for properties named as changed without their value; here each value is
    // sent along.
    signal << PlayerInterface << changed << QStringList();
    bus_->send(signal);
}

void MprisService::SendSeeked(double seconds) {
    if (bus_)
        Q_EMIT player_->Seeked(MprisValues::Microseconds(seconds));
}

QVariantMap MprisService::Values() const {
    QVariantMap values;
    const QMetaObject* type = player_->metaObject();
    // Starting at the offset skips inherited properties such as objectName. A property added to
    // the adaptor is told of without a change here.
    for (int index = type->propertyOffset(); index < type->propertyCount(); ++index) {
        const QMetaProperty property = type->property(index);
        const QString name = QString::fromLatin1(property.name());
        if (name != QLatin1String("Position"))
            values.insert(name, property.read(player_));
    }
    return values;
}
