#include "ActionTable.h"

#include "MediaPlayerControl.h"
#include "PlayRate.h"
#include "mod_MultimediaFunctions.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <utility>

ActionTable::ActionTable(Context context) : context_(std::move(context)) {}

QStringList ActionTable::Ids() {
    return {PlayPause, Play,   Pause,  Rewind,        FastForward,  Beginning,
            End,       Faster, Slower, CopyTimestamp, GotoTimestamp};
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
    } else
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
