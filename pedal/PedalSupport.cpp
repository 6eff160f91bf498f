/*
 * Wires the pedal reader, the action runner and the options dialog together. Reading is queued on
 * the event loop once the window is visible, with the device path from the stored options. Options
 * applied in the dialog reach both the runner and the reader, and learn mode switches the runner
 * off while it lasts.
 */
#include "PedalSupport.h"

#include "FootPedal.h"
#include "PedalActions.h"
#include "frmFootPedal.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

PedalSupport::PedalSupport(ActionTable& actions, QWidget* window)
    : window_(window), pedal_(std::make_unique<FootPedal>()),
      actions_(std::make_unique<PedalActions>(*pedal_, actions)) {
    connect(pedal_.get(), &FootPedalSource::Problem, this, &PedalSupport::Problem);
}

PedalSupport::~PedalSupport() = default;

void PedalSupport::Start() {
    if (window_->isVisible())
        StartSoon();
    else
        window_->installEventFilter(this);
}

void PedalSupport::ShowDialog() {
    // The dialog deletes itself on close and the QPointer then turns null, so the next call builds
    // and connects a new one.
    if (!dialog_) {
        dialog_ = new frmFootPedal(*pedal_, window_);
        connect(dialog_, &frmFootPedal::OptionsApplied, this, [this](const PedalOptions& options) {
            actions_->SetOptions(options);
            pedal_->SetDevicePath(options.devicePath);
        });
        connect(dialog_, &frmFootPedal::LearningChanged, this,
                [this](bool learning) { actions_->SetEnabled(!learning); });
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

bool PedalSupport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Show) {
        window_->removeEventFilter(this);
        StartSoon();
    }
    // False lets the window handle its own Show event as usual.
    return false;
}

void PedalSupport::StartSoon() {
    QTimer::singleShot(0, this, [this] { pedal_->Start(PedalOptions::Load().devicePath); });
}
