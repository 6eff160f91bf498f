/*
 * Runs actions by id. Handlers are registered with Handle; Run and IsOn look them up later, and an
 * id without a handler gives false rather than an error. Captions and repeat flags come from the
 * rows of ActionRows, so they work before anything is registered. The two position helpers limit
 * where a jump can land.
 */
#include "ActionTable.h"

#include "MediaPlayerControl.h"

#include <algorithm>
#include <utility>

ActionTable::ActionTable(MediaPlayerControl& player) : player_(player) {}

void ActionTable::Handle(const QString& id, Handler run, State state) {
    Q_ASSERT_X(ActionRows::Find(id), "ActionTable::Handle", qPrintable(id));
    handlers_.insert(id, {std::move(run), std::move(state)});
}

ActionTable::Handler ActionTable::Always(std::function<void()> run) {
    return [run = std::move(run)] {
        run();
        return true;
    };
}

QStringList ActionTable::Ids() {
    QStringList ids;
    for (const ActionRow& row : ActionRows::All())
        ids.append(row.id);
    return ids;
}

QString ActionTable::Caption(const QString& id) {
    const ActionRow* row = ActionRows::Find(id);
    return row ? ActionRows::Caption(*row) : QString();
}

bool ActionTable::RepeatsWhileHeld(const QString& id) {
    const ActionRow* row = ActionRows::Find(id);
    return row && row->repeatsWhileHeld;
}

bool ActionTable::Run(const QString& id) const {
    const auto found = handlers_.constFind(id);
    return found != handlers_.cend() && found->run();
}

bool ActionTable::IsOn(const QString& id) const {
    const auto found = handlers_.constFind(id);
    return found != handlers_.cend() && found->state && found->state();
}

void ActionTable::StepBack(double seconds) {
    if (seconds > 0)
        player_.SetCurrentPosition(std::max(0.0, player_.CurrentPosition() - seconds));
}

void ActionTable::GoTo(double seconds) {
    // With a duration of 60, a target of 75 becomes 60 and -2 becomes 0. While the duration is not
    // above 0 there is no upper limit to apply.
    const double duration = player_.Duration();
    player_.SetCurrentPosition(duration > 0 ? std::clamp(seconds, 0.0, duration)
                                            : std::max(seconds, 0.0));
}
