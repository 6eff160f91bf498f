/*
 * Asks libudev for the event nodes of known pedals. Start first sets up a monitor, whose
 * descriptor a socket notifier watches in the event loop, and then scans the nodes already
 * present. Scanned and added devices both pass through PedalNodeOf, which drops whatever is not a
 * known pedal; removals are passed on by node name alone.
 */
#include "UdevPedals.h"

#include "PedalButtons.h"

#include <QSocketNotifier>
#include <libudev.h>
#include <optional>

namespace {

struct UdevDeleter {
    void operator()(udev* context) const { udev_unref(context); }
};
struct MonitorDeleter {
    void operator()(udev_monitor* monitor) const { udev_monitor_unref(monitor); }
};
struct DeviceDeleter {
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
struct EnumerateDeleter {
    void operator()(udev_enumerate* enumerate) const { udev_enumerate_unref(enumerate); }
};
using Device = std::unique_ptr<udev_device, DeviceDeleter>;

QString Text(const char* text) {
    return QString::fromLocal8Bit(text);
}

// Gives nothing for a missing attribute (null reads as empty text), for text that is not
// hexadecimal and for values that would be cut by the cast to 16 bits. "05f3" gives 0x05f3.
std::optional<quint16> HexId(const char* text) {
    bool ok = false;
    const uint value = QByteArray(text).toUInt(&ok, 16);
    if (!ok || value > 0xffff)
        return std::nullopt;
    return static_cast<quint16>(value);
}

// The event node of a known pedal, or nothing for any other device.
std::optional<PedalNode> PedalNodeOf(udev_device* device) {
    const char* node = udev_device_get_devnode(device);
    const char* name = udev_device_get_sysname(device);
    // The input subsystem also holds devices without a node, and nodes of other interfaces such as
    // mouse or joystick; only the eventN nodes speak evdev.
    if (!node || !name || !QByteArray(name).startsWith("event"))
        return std::nullopt;
    // The parent belongs to the child; it is not unreferenced here.
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    if (!usb)
        return std::nullopt;
    const std::optional<quint16> vendor = HexId(udev_device_get_sysattr_value(usb, "idVendor"));
    const std::optional<quint16> product = HexId(udev_device_get_sysattr_value(usb, "idProduct"));
    if (!vendor || !product || !PedalButtons::FindKnownPedal(*vendor, *product))
        return std::nullopt;
    // The path of the USB device, not of the node, is what the event nodes of one pedal share, so
    // FootPedal can show them as one device.
    return PedalNode{Text(node), Text(udev_device_get_syspath(usb)), *vendor, *product};
}

} // namespace

// The order of the members matters: they are destroyed from the last to the first, so the notifier
// goes before the monitor whose descriptor it watches, and the monitor before its context.
struct UdevPedals::Private {
    std::unique_ptr<udev, UdevDeleter> context;
    std::unique_ptr<udev_monitor, MonitorDeleter> monitor;
    std::unique_ptr<QSocketNotifier> notifier;
};

UdevPedals::UdevPedals(QObject* parent) : QObject(parent), d_(std::make_unique<Private>()) {
}

UdevPedals::~UdevPedals() = default;

QList<PedalNode> UdevPedals::Start(QString& problem) {
    d_->context.reset(udev_new());
    if (!d_->context) {
        problem = tr("Foot pedals cannot be looked for: udev is not available.");
        return {};
    }
    // Listening starts before the scan below, so a pedal plugged in between the two is not lost,
    // though it may be reported by both. The "udev" source sends events after udev has applied its
    // rules, so the node's permissions are set by then.
    d_->monitor.reset(udev_monitor_new_from_netlink(d_->context.get(), "udev"));
    if (!d_->monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(d_->monitor.get(), "input", nullptr) < 0 ||
        udev_monitor_enable_receiving(d_->monitor.get()) < 0) {
        d_->monitor.reset();
        problem = tr("Foot pedals plugged in from now on will not be noticed: udev cannot be "
                     "watched. Restart the program after plugging in a pedal.");
    } else {
        d_->notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(d_->monitor.get()),
                                                         QSocketNotifier::Read);
        connect(d_->notifier.get(), &QSocketNotifier::activated, this, [this] {
            // Takes one event per wake-up; the notifier fires again while more are waiting.
            const Device device(udev_monitor_receive_device(d_->monitor.get()));
            if (!device)
                return;
            const QByteArray action(udev_device_get_action(device.get()));
            if (action == "add") {
                if (const std::optional<PedalNode> node = PedalNodeOf(device.get()))
                    Q_EMIT Added(*node);
            } else if (action == "remove") {
                // The USB parent of a removed device may no longer be readable, so this does not
                // check for a known pedal. Removed is sent for any input node, and a receiver has
                // to ignore those it does not know.
                if (const char* node = udev_device_get_devnode(device.get()))
                    Q_EMIT Removed(Text(node));
            }
        });
    }

    QList<PedalNode> found;
    const std::unique_ptr<udev_enumerate, EnumerateDeleter> enumerate(
        udev_enumerate_new(d_->context.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "input") < 0 ||
        udev_enumerate_add_match_sysname(enumerate.get(), "event*") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0)
        return found;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        // Null when the device has gone since the scan; it is then skipped.
        const Device device(
            udev_device_new_from_syspath(d_->context.get(), udev_list_entry_get_name(entry)));
        if (device)
            if (const std::optional<PedalNode> node = PedalNodeOf(device.get()))
                found << *node;
    }
    return found;
}
