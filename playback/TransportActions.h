#pragma once

#include <QString>
#include <functional>
#include <optional>

class ActionTable;
class MediaPlayerControl;

// The transport's actions (play and pause, the jumps, the rate steps, the timestamps), registered
// with the action table as the program is wired. The amounts are read when an action runs, so a
// change made in the Typist Profile dialog applies to the next one. Lives on the GUI thread.
class TransportActions {
public:
    struct Context {
        MediaPlayerControl& player;
        std::function<qint32()> rewindSeconds;
        std::function<qint32()> fastForwardSeconds;
        // Takes the direction texts of the rate list ("Increment", "Decrement").
        std::function<void(const QString& direction)> stepPlayRate;
        // The typist's mark for a position, and the position the first mark in a text names
        // (nothing when there is none); read when the action runs, like the amounts.
        std::function<QString(double position)> timestampOf;
        std::function<std::optional<double>(const QString& text)> positionOf;
        // Tells the typist briefly, without holding up the work, why an action did nothing.
        std::function<void(const QString& text)> notice;
    };

    // Registers every transport action with actions. Play and Pause, like PlayPause, do nothing
    // while no file is loaded; so do the timestamp actions. End does nothing while the duration
    // is not known, and sends a notice saying why. CopyTimestamp puts the position's mark on the
    // clipboard as text; GotoTimestamp seeks to the mark the clipboard's text holds (within 0 and
    // the duration), or sends a notice. context and actions must outlive the registrations.
    static void Register(ActionTable& actions, Context context);
};
