/*
 * Joins the listed files with what is kept apart from them: marks, positions, the loaded file,
 * other typists' claims and a worker's tasks. Rows live in one list with a table from listed path
 * to row number, and both must change together. Status, percent and sort values are not stored but
 * worked out from these tables whenever a view or the filter asks. So a setter only has to store
 * its value and report the affected rows through RowsChanged. The filter then picks rows by the
 * status role and orders them by the sort role.
 */
#include "DictationModel.h"

#include "ClockText.h"
#include "VVTools.h"

#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// Urgent dictations sort before every normal one, each kind oldest first.
constexpr qint64 NormalPriorityOffset = qint64(1) << 50;

} // namespace

DictationModel::DictationModel(const SessionState& state, QObject* parent)
    : QAbstractTableModel(parent), state_(state) {
    // No row exists yet, so this fills the two tables without sending a change signal.
    StateChanged();
}

// Known paths are replaced in place and reported one by one; unknown ones are gathered first so
// that views see a single insertion. The paths within entries must differ from each other, since
// they are looked up before any new row is added.
void DictationModel::Put(const QList<DictationEntry>& entries) {
    QList<DictationEntry> added;
    for (const DictationEntry& entry : entries) {
        const int row = RowOf(entry.path);
        if (row < 0) {
            added.append(entry);
            continue;
        }
        // Rewriting the entry alone keeps the length already read. Another key means other
        // contents under the same path, whose length must be read afresh. Two missing keys compare
        // equal.
        const bool sameRecording = rows_[row].entry.key == entry.key;
        rows_[row].entry = entry;
        if (!sameRecording)
            rows_[row].length.reset();
        RowsChanged(row, row);
    }
    // An insertion of no rows would have its last row before its first, a range Qt does not
    // accept.
    if (added.isEmpty())
        return;
    const int first = int(rows_.size());
    // The last row is inclusive: with 3 rows listed and 2 added, the range is 3 to 4.
    beginInsertRows({}, first, first + int(added.size()) - 1);
    for (const DictationEntry& entry : added) {
        index_.insert(entry.path, int(rows_.size()));
        rows_.append({entry, std::nullopt});
    }
    endInsertRows();
}

// Only the row goes. The loaded path, the work and the claim are held by path, so they apply again
// if the path is listed once more.
void DictationModel::Remove(const QString& path) {
    const int row = RowOf(path);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    index_.remove(path);
    // Rows behind the removed one move up, and their numbers with them: with A, B and C at 0, 1
    // and 2, removing B leaves C at 1. Without this RowOf would find the wrong row.
    for (auto it = index_.begin(); it != index_.end(); ++it)
        if (it.value() > row)
            --it.value();
    endRemoveRows();
}

// Goes through the rows by key rather than path and does not stop at the first match, as two
// listed paths may lead to one recording. A length that arrives after the file has changed matches
// no row and is dropped.
void DictationModel::SetLength(const FileKey& key, std::optional<double> seconds) {
    for (int row = 0; row < rows_.size(); ++row)
        if (rows_[row].entry.key == key) {
            rows_[row].length = seconds;
            RowsChanged(row, row);
        }
}

// Reports the whole list, because the row that was loaded before and the one loaded now both
// change, and neither is looked up here.
void DictationModel::SetLoaded(const QString& canonicalPath) {
    loaded_ = canonicalPath;
    if (!rows_.isEmpty())
        RowsChanged(0, int(rows_.size()) - 1);
}

// Both tables are emptied first so that marks and positions no longer in the state disappear. Must
// be called after each change to the state, as the rows are shown from these copies.
void DictationModel::StateChanged() {
    marks_.clear();
    positions_.clear();
    // Newest first: a path kept twice counts as its newest.
    state_.ForEachMark([this](const FileKey& key, const DictationMark& mark) {
        if (!marks_.contains(key.path))
            marks_.insert(key.path, {key, mark});
    });
    state_.ForEachPosition([this](const FileKey& key, double position) {
        if (!positions_.contains(key.path))
            positions_.insert(key.path, {key, position});
    });
    if (!rows_.isEmpty())
        RowsChanged(0, int(rows_.size()) - 1);
}

void DictationModel::SetClaimants(const QHash<QString, QString>& byPath) {
    // An unchanged set of claims causes no repainting or sorting, which a caller that applies
    // claims repeatedly relies on.
    if (byPath == claimants_)
        return;
    claimants_ = byPath;
    if (!rows_.isEmpty())
        RowsChanged(0, int(rows_.size()) - 1);
}

// A path not listed yet is remembered too, and its row shows the work once it is put. None is
// stored as absence, so the table holds only work under way.
void DictationModel::SetWork(const QString& path, Work work) {
    if (work == Work::None)
        working_.remove(path);
    else
        working_.insert(path, work);
    if (const int row = RowOf(path); row >= 0)
        RowsChanged(row, row);
}

std::optional<DictationEntry> DictationModel::EntryOf(const QString& path) const {
    const int row = RowOf(path);
    return row < 0 ? std::nullopt : std::optional(rows_[row].entry);
}

std::optional<double> DictationModel::LengthOf(const QString& path) const {
    const int row = RowOf(path);
    return row < 0 ? std::nullopt : rows_[row].length;
}

// A path not listed counts as Unreadable, so a caller who must tell the two apart has to ask
// EntryOf.
DictationModel::State DictationModel::StateOf(const QString& path) const {
    const int row = RowOf(path);
    return row < 0 ? State::Unreadable : StateOf(rows_[row]);
}

int DictationModel::PercentOf(const QString& path) const {
    const int row = RowOf(path);
    return row < 0 ? -1 : PercentOf(rows_[row]);
}

std::optional<double> DictationModel::PositionOf(const QString& path) const {
    const int row = RowOf(path);
    return row < 0 ? std::nullopt : PositionOf(rows_[row]);
}

DictationMark DictationModel::MarkOf(const QString& path) const {
    const int row = RowOf(path);
    return row < 0 ? DictationMark() : MarkOf(rows_[row]);
}

// Compares through the row's key, then gives back the path as listed, which may differ from the
// real path the player reported.
QString DictationModel::LoadedPath() const {
    for (const Row& row : rows_)
        if (IsLoaded(row))
            return row.entry.path;
    return {};
}

namespace {

// By State, the word --list prints and the window shows translated.
constexpr const char* StateWords[] = {QT_TRANSLATE_NOOP("DictationModel", "new"),
                                      QT_TRANSLATE_NOOP("DictationModel", "started"),
                                      QT_TRANSLATE_NOOP("DictationModel", "done"),
                                      QT_TRANSLATE_NOOP("DictationModel", "unreadable")};

} // namespace

QString DictationModel::StateName(State state) {
    // The enum's value is the index, so StateWords must keep the order of State: New is 0,
    // Unreadable is 3.
    return QLatin1String(StateWords[static_cast<int>(state)]);
}

QString DictationModel::StateText(State state) {
    return tr(StateWords[static_cast<int>(state)]);
}

QString DictationModel::LengthText(std::optional<double> seconds) {
    if (!seconds)
        return {};
    return ClockText::Of(*seconds);
}

int DictationModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

int DictationModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DictationModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& row = rows_[index.row()];
    const DictationMark mark = MarkOf(row);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Name:
            return row.entry.Name();
        case Length:
            return LengthText(row.length);
        case Progress: {
            // Without a length, at least where the typist got to.
            if (const int percent = PercentOf(row); percent >= 0)
                return QStringLiteral("%1 %").arg(percent);
            const std::optional<double> position = PositionOf(row);
            return position ? ClockText::Of(*position) : QString();
        }
        case Priority:
            return mark.urgent ? tr("urgent") : tr("normal");
        case Received:
            return QLocale().toString(QDateTime::fromMSecsSinceEpoch(row.entry.modifiedMs),
                                      QLocale::ShortFormat);
        // The first that applies wins: work under way, then being on a recorder, then another
        // typist's claim, then the plain state. An unreadable recorder file skips the recorder
        // text so that the problem shows, and a done dictation no longer shows who claimed it.
        case Status:
            switch (WorkOf(row.entry.path)) {
            case Work::MovingToDone:
                return tr("moving to the Done folder");
            case Work::Importing:
                return tr("being imported");
            case Work::None:
                break;
            }
            if (row.entry.fromRecorder && StateOf(row) != State::Unreadable)
                return tr("on recorder");
            if (const QString claimant = ClaimantOf(row.entry.path);
                !claimant.isEmpty() && StateOf(row) != State::Done)
                return tr("taken by %1").arg(claimant);
            return StateText(StateOf(row));
        case Folder:
            return row.entry.folder;
        case Note:
            return mark.note;
        case Flags:
            // Zero flags leave the cell blank, while SortValue still gives 0 for them.
            return mark.flags.isEmpty() ? QVariant() : QVariant(int(mark.flags.size()));
        }
        return {};
    case Qt::ToolTipRole:
        if (index.column() == Name)
            return row.entry.path;
        if (const std::optional<double> position = PositionOf(row);
            index.column() == Progress && position)
            return tr("Stopped at %1").arg(ClockText::Of(*position));
        return {};
    case Qt::FontRole:
        if (IsLoaded(row)) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case SortRole:
        return SortValue(row, index.column());
    case PathRole:
        return row.entry.path;
    case StatusRole:
        return int(StateOf(row));
    case PercentRole:
        return PercentOf(row);
    case RecorderRole:
        return row.entry.fromRecorder;
    default:
        return {};
    }
}

QVariant DictationModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    // A first click on a column sorts it A to Z, shortest, least done, urgent and oldest first.
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return tr("Name");
    case Length:
        return tr("Length");
    case Progress:
        return tr("Progress");
    case Priority:
        return tr("Priority");
    case Received:
        return tr("Received");
    case Status:
        return tr("Status");
    case Folder:
        return tr("Folder");
    case Note:
        return tr("Note");
    case Flags:
        return tr("Flags");
    default:
        return {};
    }
}

int DictationModel::RowOf(const QString& path) const {
    return index_.value(path, -1);
}

// The path finds the mark, but the whole key must match. A new recording saved under an old name
// therefore starts without the old one's done, urgent or note.
DictationMark DictationModel::MarkOf(const Row& row) const {
    if (!row.entry.key)
        return {};
    const auto found = marks_.constFind(row.entry.key->path);
    return found != marks_.constEnd() && found->first == *row.entry.key ? found->second
                                                                        : DictationMark();
}

// The recording's own position comes first. Otherwise a VOX file takes its WAVE file's, if that is
// at least as new: for a VOX file modified at 5000, a WAVE file of 6000 counts and one of 4000
// does not.
std::optional<double> DictationModel::PositionOf(const Row& row) const {
    if (!row.entry.key)
        return std::nullopt;
    const FileKey& key = *row.entry.key;
    if (const auto found = positions_.constFind(key.path);
        found != positions_.constEnd() && found->first == key)
        return found->second;
    // A WAVE file older than this VOX recording was converted from another one of its name.
    if (VVTools::HasVoxEnding(key.path))
        if (const auto found = positions_.constFind(VVTools::WaveNameFor(key.path));
            found != positions_.constEnd() && found->first.modifiedMs >= key.modifiedMs)
            return found->second;
    return std::nullopt;
}

bool DictationModel::IsLoaded(const Row& row) const {
    if (loaded_.isEmpty() || !row.entry.key)
        return false;
    const QString& path = row.entry.key->path;
    return path == loaded_ ||
           (VVTools::HasVoxEnding(path) && VVTools::WaveNameFor(path) == loaded_);
}

// The order of the tests matters: an unreadable file is never reported as done, and a done one
// stays done while it is loaded or has a position.
DictationModel::State DictationModel::StateOf(const Row& row) const {
    if (!row.entry.readable || !row.entry.key)
        return State::Unreadable;
    if (MarkOf(row).done)
        return State::Done;
    if (IsLoaded(row) || PositionOf(row))
        return State::Started;
    return State::New;
}

// Done gives 100 even without a length. Otherwise the share is rounded down, so 59.9 of 60 seconds
// is 99, and a position beyond the end is held at 100. A length of zero or less gives -1, which
// also avoids dividing by it.
int DictationModel::PercentOf(const Row& row) const {
    const State state = StateOf(row);
    if (state == State::Done)
        return 100;
    if (!row.length || *row.length <= 0 || !row.entry.key)
        return -1;
    const double position = PositionOf(row).value_or(0);
    return std::clamp(int(std::floor(position / *row.length * 100)), 0, 100);
}

QVariant DictationModel::SortValue(const Row& row, int column) const {
    switch (column) {
    case Name:
        return row.entry.Name();
    case Length:
        // Unknown lengths sort before every real one when ascending.
        return row.length.value_or(-1);
    case Progress:
        return PercentOf(row);
    case Priority: {
        // The offset, 2 to the power of 50 milliseconds, is far larger than any real file time. An
        // urgent file of time 2000 keeps 2000, while a normal one of time 1000 gets the offset
        // plus 1000 and sorts after it, though it is older.
        return row.entry.modifiedMs + (MarkOf(row).urgent ? 0 : NormalPriorityOffset);
    }
    case Received:
        return row.entry.modifiedMs;
    case Status:
        return int(StateOf(row));
    case Folder:
        return row.entry.folder;
    case Note:
        return MarkOf(row).note;
    case Flags:
        return int(MarkOf(row).flags.size());
    default:
        return {};
    }
}

// Needs existing rows, hence the callers' checks for an empty list. No roles are named, which Qt
// takes as all of them, so the filter tests and sorts the rows again.
void DictationModel::RowsChanged(int first, int last) {
    Q_EMIT dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

// Dynamic sorting keeps the order and the choice of rows current as the model reports changes;
// without it a dictation marked done would stay in view.
DictationFilter::DictationFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(DictationModel::SortRole);
    setSortLocaleAware(true);
    setDynamicSortFilter(true);
    sort(DictationModel::Priority, Qt::AscendingOrder);
}

void DictationFilter::SetShow(Show show) {
    show_ = show;
    invalidateRowsFilter();
}

QStringList DictationFilter::Paths() const {
    QStringList paths;
    for (int row = 0; row < rowCount(); ++row)
        paths.append(data(index(row, 0), DictationModel::PathRole).toString());
    return paths;
}

// Unreadable files pass under NotDone and All only, so by default the typist sees them.
bool DictationFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const auto state = DictationModel::State(
        sourceModel()->index(sourceRow, 0, sourceParent).data(DictationModel::StatusRole).toInt());
    switch (show_) {
    case Show::NotDone:
        return state != DictationModel::State::Done;
    case Show::All:
        return true;
    case Show::New:
        return state == DictationModel::State::New;
    case Show::Started:
        return state == DictationModel::State::Started;
    case Show::Done:
        return state == DictationModel::State::Done;
    }
    return true;
}
