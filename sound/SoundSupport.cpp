#include "SoundSupport.h"

#include "ActionTable.h"
#include "FocusReturn.h"
#include "frmGoToTime.h"
#include "frmSound.h"

#include <functional>
#include <utility>

SoundSupport::SoundSupport(MediaPlayerControl& player, ActionTable& actions, QWidget* window)
    : sound_(player), window_(window) {
    Register(actions);
}

void SoundSupport::Register(ActionTable& actions) {
    using T = ActionTable;
    using Channel = ClaritySwitches::Channel;
    const auto runs = [&actions](const QString& id, std::function<void()> run,
                                 ActionTable::State state = {}) {
        actions.Handle(id, ActionTable::Always(std::move(run)), std::move(state));
    };
    runs(T::GoToTime, [this] { ShowGoToTime(); });
    runs(T::LoopLast, [this] { sound_.LoopLast(); });
    runs(T::MarkA, [this] { sound_.MarkA(); });
    runs(T::MarkB, [this] { sound_.MarkB(); });
    runs(T::LoopOff, [this] { sound_.LoopOff(); });
    runs(T::NextPhrase, [this] { sound_.NextPhrase(); });
    runs(T::PreviousPhrase, [this] { sound_.PreviousPhrase(); });
    runs(T::SpeechBand, [this] { sound_.ToggleSpeechBand(); },
         [this] { return sound_.Options().clarity.speechBand; });
    runs(T::NoiseReduction, [this] { sound_.ToggleNoiseReduction(); },
         [this] { return sound_.Options().clarity.noiseReduction; });
    runs(T::LevelVoices, [this] { sound_.ToggleLevelVoices(); },
         [this] { return sound_.Options().clarity.levelVoices; });
    runs(T::VolumeBoost, [this] { sound_.NextBoost(); });
    for (const auto& [id, which] : {std::pair(T::ChannelBoth, Channel::Both),
                                    std::pair(T::ChannelLeft, Channel::Left),
                                    std::pair(T::ChannelRight, Channel::Right),
                                    std::pair(T::ChannelMono, Channel::Mono)})
        runs(id, [this, which = which] { sound_.SetChannel(which); },
             [this, which = which] { return sound_.Options().clarity.channel == which; });
    runs(T::SkipPauses, [this] { sound_.ToggleSkipPauses(); },
         [this] { return sound_.Options().skipPauses; });
}

void SoundSupport::ShowDialog() {
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    dialog_ = new frmSound(sound_.Options(), window_);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog_, &frmSound::OptionsEdited, &sound_, &SoundActions::SetOptions);
    connect(&sound_, &SoundActions::OptionsChanged, dialog_,
            [this] { dialog_->ShowOptions(sound_.Options()); });
    dialog_->show();
}

void SoundSupport::ShowGoToTime() {
    // Run by a global key while the typist writes in their document: the focus goes back there
    // once the time is given or the dialog cancelled.
    const FocusReturn typing = FocusReturn::Note();
    auto* dialog = new frmGoToTime(window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [typing] { typing.GiveBack(); });
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (const std::optional<TimeEntry::Target> target = dialog->Target())
            sound_.GoTo(*target);
    });
    dialog->open();
    dialog->activateWindow();
}
