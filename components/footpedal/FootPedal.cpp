/*
 * Merges the pedals of several devices into one sequence of presses and releases. Nodes found over
 * udev and the path of the settings both end in Read, which lists an entry and, when the device
 * could be opened, connects an EvdevStream to it. Each press or release then passes through
 * Change, whose counts in holders decide what is sent on. Entries leave the list through Remove or
 * SetDevicePath, which close the stream first so that the counts stay balanced; a stream that ends
 * by itself leaves its entry listed with the reason.
 */
#include "FootPedal.h"

#include "EvdevOpen.h"
#include "EvdevStream.h"
#include "PedalButtons.h"
#include "UdevPedals.h"

#include <QDir>
#include <QPointer>
#include <array>

namespace {

// One device as listed: an event node of a pedal found over udev, or the path of the settings.
struct Entry {
    QString node;
    QString usbPath;
    PedalDevice device;
    // Null once the device has ended or could not be opened.
    QPointer<EvdevStream> stream;
};

} // namespace

struct FootPedal::Private {
    explicit Private(FootPedal* pedal) : q(pedal) {}

    FootPedal* q;
    UdevPedals udev;
    QList<Entry> entries;
    // The configured path, read as the entry whose usbPath is empty.
    QString devicePath;
    // How many devices hold each pedal.
    std::array<int, PedalCount> holders{};

    void Add(const PedalNode& node);
    void Remove(const QString& node);
    void OpenDevicePath();
    // Lists the device and reads it; problem is reported through Problem when not empty.
    void Read(Entry entry, int fd, const ButtonMap& map, const QString& problem);
    void Change(Pedal pedal, bool pressed);
    void Close(Entry& entry);
    Entry* Find(const EvdevStream* stream);
};

void FootPedal::Private::Add(const PedalNode& node) {
    // UdevPedals starts watching before it scans, so a pedal plugged in at that moment can be both
    // returned by the scan and announced by Added. Dropping the earlier entry keeps a node from
    // being listed and read twice.
    Remove(node.node);
    // Needs a node whose ids are in KnownPedals. UdevPedals passes on no other, so the optional
    // holds a value here.
    const KnownPedal known = *PedalButtons::FindKnownPedal(node.vendorId, node.productId);
    Entry entry{node.node,
                node.usbPath,
                PedalDevice{known.name, PedalButtons::UsbId(node.vendorId, node.productId), {}, {}},
                {}};
    const QString name = QStringLiteral("%1 (%2)").arg(entry.device.name, entry.device.usbId);
    const EvdevOpen::Opened opened = EvdevOpen::OpenPedal(node.node, name);
    Read(entry, opened.fd, known.buttons, opened.problem);
}

void FootPedal::Private::OpenDevicePath() {
    if (devicePath.isEmpty())
        return;
    const EvdevOpen::Opened opened = EvdevOpen::OpenPath(devicePath);
    Read(Entry{devicePath, {}, PedalDevice{devicePath, {}, {}, {}}, {}}, opened.fd,
         PedalButtons::ByButtonOrder(), opened.problem);
}

void FootPedal::Private::Read(Entry entry, int fd, const ButtonMap& map, const QString& problem) {
    // A negative fd means the device was not opened: the entry is listed with the reason and no
    // stream. When fd is valid, a non-empty problem is still sent through Problem below, but the
    // entry does not keep it, since the device is being read.
    if (fd < 0) {
        entry.device.problem = problem;
    } else {
        auto* stream = new EvdevStream(fd, map, entry.device.name, q);
        entry.stream = stream;
        // The handlers look the entry up by its stream each time, because an entry's place in the
        // list shifts as others are removed. The entry is appended only further down, which is
        // early enough: the stream starts reading from the event loop, not in its constructor.
        QObject::connect(stream, &EvdevStream::Changed, q, [this, stream](Pedal pedal, bool down) {
            if (Entry* found = Find(stream))
                found->device.pressed = stream->Pressed();
            Change(pedal, down);
            Q_EMIT q->PedalsChanged();
        });
        QObject::connect(stream, &EvdevStream::Problem, q, &FootPedalSource::Problem);
        QObject::connect(stream, &EvdevStream::Ended, q, [this, stream](const QString& why) {
            if (Entry* found = Find(stream)) {
                found->device.problem = why;
                found->stream = nullptr;
            }
            // This runs inside a signal of the stream itself, so the deletion waits for the event
            // loop. The releases have already arrived through Changed, and with the entry's
            // pointer cleared, Close has nothing left to release.
            stream->deleteLater();
            Q_EMIT q->PedalsChanged();
            Q_EMIT q->Problem(why);
        });
    }
    entries << entry;
    Q_EMIT q->PedalsChanged();
    if (!problem.isEmpty())
        Q_EMIT q->Problem(problem);
}

void FootPedal::Private::Remove(const QString& node) {
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The entry of the configured path has an empty usbPath and is passed over here, even when
        // that path is the same node.
        if (entries[i].node == node && !entries[i].usbPath.isEmpty()) {
            Close(entries[i]);
            entries.removeAt(i);
            Q_EMIT q->PedalsChanged();
            return;
        }
    }
}

// Releases what the device holds without a word: it is closed on purpose.
void FootPedal::Private::Close(Entry& entry) {
    if (!entry.stream)
        return;
    EvdevStream* stream = entry.stream;
    entry.stream = nullptr;
    // Disconnected before the releases below, so that each held pedal is counted down once, here,
    // and nothing the stream may still send reaches Change.
    QObject::disconnect(stream, nullptr, q, nullptr);
    for (Pedal pedal : stream->Pressed())
        Change(pedal, false);
    delete stream;
}

// Expects one release for each press of a device. When two devices hold Left, its count goes 1, 2
// and PedalPressed is sent at 1 only; as they let go it goes 1, 0 and PedalReleased is sent at 0.
void FootPedal::Private::Change(Pedal pedal, bool pressed) {
    int& count = holders[static_cast<std::size_t>(pedal)];
    count += pressed ? 1 : -1;
    if (pressed && count == 1)
        Q_EMIT q->PedalPressed(pedal);
    else if (!pressed && count == 0)
        Q_EMIT q->PedalReleased(pedal);
}

Entry* FootPedal::Private::Find(const EvdevStream* stream) {
    for (Entry& entry : entries)
        if (entry.stream == stream)
            return &entry;
    return nullptr;
}

FootPedal::FootPedal(QObject* parent)
    : FootPedalSource(parent), d_(std::make_unique<Private>(this)) {
    connect(&d_->udev, &UdevPedals::Added, this, [this](const PedalNode& node) { d_->Add(node); });
    connect(&d_->udev, &UdevPedals::Removed, this,
            [this](const QString& node) { d_->Remove(node); });
}

FootPedal::~FootPedal() {
    // The streams are children of this object and so outlive d_, which the connected handlers use.
    // The connections are cut while d_ still exists.
    for (Entry& entry : d_->entries)
        if (entry.stream)
            QObject::disconnect(entry.stream, nullptr, this, nullptr);
}

void FootPedal::Start(const QString& devicePath) {
    QString problem;
    // A problem with udev does not end the start: pedals that were found are still added, and the
    // configured path is still read.
    const QList<PedalNode> found = d_->udev.Start(problem);
    if (!problem.isEmpty())
        Q_EMIT Problem(problem);
    for (const PedalNode& node : found)
        d_->Add(node);
    d_->devicePath = devicePath;
    d_->OpenDevicePath();
}

void FootPedal::SetDevicePath(const QString& devicePath) {
    if (devicePath == d_->devicePath)
        return;
    // At most one entry has an empty usbPath, as the old one is removed before OpenDevicePath adds
    // another, so the search stops at the first.
    for (qsizetype i = 0; i < d_->entries.size(); ++i) {
        if (d_->entries[i].usbPath.isEmpty()) {
            d_->Close(d_->entries[i]);
            d_->entries.removeAt(i);
            Q_EMIT PedalsChanged();
            break;
        }
    }
    d_->devicePath = devicePath;
    d_->OpenDevicePath();
}

QStringList FootPedal::InputDevices() const {
    // udev's stable names: the same after a replug or a restart, unlike eventN.
    const QDir byId(QStringLiteral("/dev/input/by-id"));
    QStringList devices;
    // Links to device nodes count as system entries and are left out of the listing without
    // QDir::System.
    for (const QString& name : byId.entryList({QStringLiteral("*-event-*")}, QDir::System))
        devices << byId.filePath(name);
    return devices;
}

QList<PedalDevice> FootPedal::Devices() const {
    QList<PedalDevice> devices;
    // Runs parallel to devices: listed[i] is the usbPath of devices[i]. If one node of a pedal
    // holds Left and a second node with the same usbPath holds Left and Right, the result is one
    // device with Left and Right.
    QList<QString> listed;
    for (const Entry& entry : d_->entries) {
        // A pedal with several event nodes is one device: what any node holds, the first problem.
        const qsizetype at = entry.usbPath.isEmpty() ? -1 : listed.indexOf(entry.usbPath);
        if (at < 0) {
            devices << entry.device;
            listed << entry.usbPath;
            continue;
        }
        PedalDevice& device = devices[at];
        for (Pedal pedal : entry.device.pressed)
            if (!device.pressed.contains(pedal))
                device.pressed << pedal;
        if (device.problem.isEmpty())
            device.problem = entry.device.problem;
    }
    return devices;
}
