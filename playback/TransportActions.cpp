/*
 * Binds each transport action id to a small handler that checks the player's state when it runs
 * and then calls the player, a transport routine or a Context callback. The handlers are
 * registered through one helper that wraps them in Always, so Run returns true for them even when
 * they find nothing to do.
 */
#include "TransportActions.h"

#include "ActionTable.h"
#include "MediaPlayerControl.h"
#include "PlayRate.h"
#include "mod_MultimediaFunctions.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

namespace {

bool Loaded(const MediaPlayerControl& player) {
    return !player.FileName().isEmpty();
}

} // namespace

void TransportActions::Register(ActionTable& actions, Context context) {
    using namespace mod_MultimediaFunctions;
    using T = ActionTable;
    // Handlers outlive this call, so those that need the callbacks share ownership of one Context.
    // The player reference below refers to the player itself, not to the Context, so capturing it
    // alone is enough.
    const auto c = std::make_shared<const Context>(std::move(context));
    MediaPlayerControl& player = c->player;
    const auto runs = [&actions](const QString& id, std::function<void()> run) {
        actions.Handle(id, ActionTable::Always(std::move(run)));
    };
    runs(T::PlayPause, [&player] { TogglePlayPause(player); });
    runs(T::Play, [&player] {
        // Unlike the toggle, a repeated Play leaves a playing file alone.
        if (Loaded(player) && player.PlayState() != MediaPlayerControl::Playing)
            player.Play();
    });
    runs(T::Pause, [&player] {
        if (Loaded(player) && player.PlayState() == MediaPlayerControl::Playing)
            player.Pause();
    });
    runs(T::Rewind, [c] { RewindPlayback(c->player, c->rewindSeconds()); });
    runs(T::FastForward, [c] { FastForwardPlayback(c->player, c->fastForwardSeconds()); });
    runs(T::Beginning, [&player] { GoToBeginning(player); });
    runs(T::End, [c] {
        // GoToEnd also fails with no file loaded; the Loaded test keeps the notice from appearing
        // then.
        if (!GoToEnd(c->player) && Loaded(c->player))
            c->notice(QCoreApplication::translate(
                "ActionTable", "The end is not known yet: a live stream has none, and a file's "
                               "length comes once it has been read."));
    });
    runs(T::Faster, [c] { c->stepPlayRate(PlayRate::Increment); });
    runs(T::Slower, [c] { c->stepPlayRate(PlayRate::Decrement); });
    runs(T::CopyTimestamp, [c] {
        if (Loaded(c->player))
            QGuiApplication::clipboard()->setText(c->timestampOf(c->player.CurrentPosition()));
    });
    runs(T::GotoTimestamp, [c, &actions] {
        if (!Loaded(c->player))
            return;
        // The clipboard is read at each run; a position found goes through GoTo, which keeps it
        // within the file.
        const std::optional<double> position =
            c->positionOf(QGuiApplication::clipboard()->text());
        if (position)
            actions.GoTo(*position);
        else
            c->notice(QCoreApplication::translate(
                "ActionTable", "The clipboard holds no timestamp to go to (such as [01:02:03])."));
    });
}
