#include "ActionTable.h"

#include "MediaPlayerControl.h"
#include "PlayRate.h"
#include "mod_MultimediaFunctions.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Entry {
    QString id;
    const char* caption;
    bool repeatsWhileHeld;
    // Run by Context::capability rather than here.
    bool ofCapability = false;
};

// One row per action, in the order of Ids(); a new action starts here.
const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries{
        {ActionTable::PlayPause, QT_TRANSLATE_NOOP("ActionTable", "Play/Pause"), false},
        {ActionTable::Play, QT_TRANSLATE_NOOP("ActionTable", "Play"), false},
        {ActionTable::Pause, QT_TRANSLATE_NOOP("ActionTable", "Pause"), false},
        {ActionTable::Rewind, QT_TRANSLATE_NOOP("ActionTable", "Rewind"), true},
        {ActionTable::FastForward, QT_TRANSLATE_NOOP("ActionTable", "Fast Forward"), true},
        {ActionTable::Beginning, QT_TRANSLATE_NOOP("ActionTable", "Go to Beginning"), false},
        {ActionTable::End, QT_TRANSLATE_NOOP("ActionTable", "Go to End"), false},
        {ActionTable::Faster, QT_TRANSLATE_NOOP("ActionTable", "Increase Playrate"), false},
        {ActionTable::Slower, QT_TRANSLATE_NOOP("ActionTable", "Decrease Playrate"), false},
        {ActionTable::CopyTimestamp, QT_TRANSLATE_NOOP("ActionTable", "Copy Timestamp"), false},
        {ActionTable::GotoTimestamp, QT_TRANSLATE_NOOP("ActionTable", "Go to Timestamp"), false},
        {ActionTable::GoToTime, QT_TRANSLATE_NOOP("ActionTable", "Go to Time"), false, true},
        {ActionTable::LoopLast, QT_TRANSLATE_NOOP("ActionTable", "Loop the Last Seconds"), false,
         true},
        {ActionTable::MarkA, QT_TRANSLATE_NOOP("ActionTable", "Mark Loop Start (A)"), false, true},
        {ActionTable::MarkB, QT_TRANSLATE_NOOP("ActionTable", "Mark Loop End (B)"), false, true},
        {ActionTable::LoopOff, QT_TRANSLATE_NOOP("ActionTable", "Loop Off"), false, true},
        {ActionTable::NextPhrase, QT_TRANSLATE_NOOP("ActionTable", "Next Phrase"), true, true},
        {ActionTable::PreviousPhrase, QT_TRANSLATE_NOOP("ActionTable", "Previous Phrase"), true,
         true},
        {ActionTable::SpeechBand, QT_TRANSLATE_NOOP("ActionTable", "Speech Band On/Off"), false,
         true},
        {ActionTable::NoiseReduction, QT_TRANSLATE_NOOP("ActionTable", "Noise Reduction On/Off"),
         false, true},
        {ActionTable::LevelVoices, QT_TRANSLATE_NOOP("ActionTable", "Level Voices On/Off"), false,
         true},
        {ActionTable::VolumeBoost, QT_TRANSLATE_NOOP("ActionTable", "Next Volume Boost"), false,
         true},
        {ActionTable::ChannelBoth, QT_TRANSLATE_NOOP("ActionTable", "Both Channels"), false, true},
        {ActionTable::ChannelLeft, QT_TRANSLATE_NOOP("ActionTable", "Left Channel Only"), false,
         true},
        {ActionTable::ChannelRight, QT_TRANSLATE_NOOP("ActionTable", "Right Channel Only"), false,
         true},
        {ActionTable::ChannelMono, QT_TRANSLATE_NOOP("ActionTable", "Channels Mixed to Mono"),
         false, true},
        {ActionTable::SkipPauses, QT_TRANSLATE_NOOP("ActionTable", "Skip Pauses On/Off"), false,
         true},
        {ActionTable::ShowList, QT_TRANSLATE_NOOP("ActionTable", "Dictation List"), false, true},
        {ActionTable::MarkDone, QT_TRANSLATE_NOOP("ActionTable", "Mark Dictation Done"), false,
         true},
        {ActionTable::MarkDoneNext, QT_TRANSLATE_NOOP("ActionTable", "Mark Done and Next"), false,
         true},
        {ActionTable::NextDictation, QT_TRANSLATE_NOOP("ActionTable", "Next Dictation"), false,
         true},
    };
    return entries;
}

const Entry* Find(const QString& id) {
    const auto& entries = Entries();
    const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                    [&id](const Entry& entry) { return entry.id == id; });
    return found == entries.cend() ? nullptr : &*found;
}

} // namespace

ActionTable::ActionTable(Context context) : context_(std::move(context)) {}

QStringList ActionTable::Ids() {
    QStringList ids;
    for (const Entry& entry : Entries())
        ids.append(entry.id);
    return ids;
}

QString ActionTable::Caption(const QString& id) {
    const Entry* entry = Find(id);
    return entry ? QCoreApplication::translate("ActionTable", entry->caption) : QString();
}

bool ActionTable::RepeatsWhileHeld(const QString& id) {
    const Entry* entry = Find(id);
    return entry && entry->repeatsWhileHeld;
}

bool ActionTable::Run(const QString& id) {
    using namespace mod_MultimediaFunctions;
    MediaPlayerControl& player = context_.player;
    const bool loaded = !player.FileName().isEmpty();
    if (id == PlayPause)
        TogglePlayPause(player);
    else if (id == Play) {
        if (loaded && player.PlayState() != MediaPlayerControl::Playing)
            player.Play();
    } else if (id == Pause) {
        if (loaded && player.PlayState() == MediaPlayerControl::Playing)
            player.Pause();
    } else if (id == Rewind)
        RewindPlayback(player, context_.rewindSeconds());
    else if (id == FastForward)
        FastForwardPlayback(player, context_.fastForwardSeconds());
    else if (id == Beginning)
        GoToBeginning(player);
    else if (id == End) {
        if (!GoToEnd(player) && loaded)
            context_.notice(QCoreApplication::translate(
                "ActionTable", "The end is not known yet: a live stream has none, and a file's "
                               "length comes once it has been read."));
    } else if (id == Faster)
        context_.stepPlayRate(PlayRate::Increment);
    else if (id == Slower)
        context_.stepPlayRate(PlayRate::Decrement);
    else if (id == CopyTimestamp) {
        if (loaded)
            QGuiApplication::clipboard()->setText(context_.timestampOf(player.CurrentPosition()));
    } else if (id == GotoTimestamp) {
        if (loaded)
            GoToClipboardTimestamp();
    } else if (const Entry* entry = Find(id); entry && entry->ofCapability)
        return context_.capability(id);
    else
        return false;
    return true;
}

void ActionTable::StepBack(double seconds) {
    MediaPlayerControl& player = context_.player;
    if (seconds > 0)
        player.SetCurrentPosition(std::max(0.0, player.CurrentPosition() - seconds));
}

void ActionTable::GoToClipboardTimestamp() {
    const std::optional<double> position =
        context_.positionOf(QGuiApplication::clipboard()->text());
    if (!position) {
        context_.notice(QCoreApplication::translate(
            "ActionTable", "The clipboard holds no timestamp to go to (such as [01:02:03])."));
        return;
    }
    GoTo(*position);
}

void ActionTable::GoTo(double seconds) {
    MediaPlayerControl& player = context_.player;
    const double duration = player.Duration();
    player.SetCurrentPosition(duration > 0 ? std::clamp(seconds, 0.0, duration)
                                           : std::max(seconds, 0.0));
}
