#pragma once

#include <QObject>
#include <QString>
#include <memory>

// An input event node of a known foot pedal (PedalButtons::KnownPedals).
struct PedalNode {
    QString node;
    // The USB device it belongs to; one pedal may have several event nodes.
    QString usbPath;
    quint16 vendorId = 0;
    quint16 productId = 0;
};

// Finds known foot pedals through udev: the event nodes present now, and those that come and go.
// The only user of libudev. Lives on the GUI thread; nothing blocks.
class UdevPedals : public QObject {
    Q_OBJECT

public:
    explicit UdevPedals(QObject* parent = nullptr);
    ~UdevPedals() override;

    // The known pedals' event nodes present now; from then on Added and Removed report changes.
    // When udev cannot be asked or watched, problem says so (pedals already plugged in may still
    // be returned).
    QList<PedalNode> Start(QString& problem);

Q_SIGNALS:
    void Added(const PedalNode& node);
    void Removed(const QString& node);

private:
    struct Private;
    std::unique_ptr<Private> d_;
};
