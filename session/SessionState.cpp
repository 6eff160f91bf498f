/*
 * Keeps three lists, newest first, and converts them to and from JSON. Additions remove an older
 * entry for the same path or name, put the new one at the front and cut the tail, so the length
 * limits drop the oldest. FromJson applies the same limits while reading and skips bad entries one
 * by one, but gives up on the whole when the outer structure is wrong. Lookups compare the full
 * FileKey, whereas replacement goes by path alone. Names pass through Escaped on the way out and
 * Unescaped on the way in.
 */
#include "SessionState.h"

#include "FileNames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace {

const QString VersionField = QStringLiteral("version");
const QString PositionsField = QStringLiteral("positions");
const QString RecentField = QStringLiteral("recent");
const QString PathField = QStringLiteral("path");
const QString SizeField = QStringLiteral("size");
const QString ModifiedField = QStringLiteral("modified");
const QString PositionField = QStringLiteral("position");
const QString MarksField = QStringLiteral("dictations");
const QString DoneField = QStringLiteral("done");
const QString UrgentField = QStringLiteral("urgent");
const QString NoteField = QStringLiteral("note");
const QString FlagsField = QStringLiteral("flags");

// A name's bytes with "%" and every byte outside printable ASCII written as %XX, so that a name
// that is not UTF-8 survives JSON, which holds only Unicode texts.
QString Escaped(const QString& name) {
    // The punctuation left readable; "%" is missing from it on purpose, because it starts an
    // escape: "50%.wav" is written as "50%25.wav".
    static const QByteArray plain = QByteArrayLiteral(" !\"#$&'()*+,/:;<=>?@[\\]^`{|}");
    return QString::fromLatin1(FileNames::Encode(name).toPercentEncoding(plain));
}

// An escaped byte takes three characters, so a text past three times the limit is not decoded.
std::optional<QString> Unescaped(const QJsonValue& value) {
    // A missing value or one that is not a string gives an empty text, which is refused below.
    const QString text = value.toString();
    if (text.isEmpty() || text.size() > 3 * SessionState::MaxNameLength)
        return std::nullopt;
    const QString name = FileNames::Decode(QByteArray::fromPercentEncoding(text.toLatin1()));
    if (name.size() > SessionState::MaxNameLength)
        return std::nullopt;
    return name;
}

// A whole number a JSON number holds exactly.
std::optional<qint64> Whole(const QJsonValue& value) {
    // A missing value or one that is not a number becomes -1 and fails the range; 12.5 passes the
    // range but fails the floor test. The upper limit is 2 to the power of 53, up to which a
    // double holds every whole number.
    const double number = value.toDouble(-1);
    if (!(number >= 0 && number <= 9007199254740992.0) || std::floor(number) != number)
        return std::nullopt;
    return static_cast<qint64>(number);
}

// The key an entry names; nothing when it names none.
std::optional<FileKey> KeyOf(const QJsonObject& entry) {
    const std::optional<QString> path = Unescaped(entry.value(PathField));
    const std::optional<qint64> size = Whole(entry.value(SizeField));
    const std::optional<qint64> modified = Whole(entry.value(ModifiedField));
    if (!path || !size || !modified)
        return std::nullopt;
    return FileKey{*path, *size, *modified};
}

// The mark as it is kept: notes of one line, flags in the order of their positions (not before
// 0, not a number dropped), at most MaxFlags.
DictationMark AsKept(DictationMark mark) {
    mark.note = SessionState::NoteLine(mark.note);
    // Written as a negation because every comparison with NaN is false, so NaN is dropped along
    // with negative positions.
    mark.flags.removeIf([](const DictationFlag& flag) { return !(flag.position >= 0); });
    // Sorted before the cut, so the flags dropped are those latest in the recording; the stable
    // sort leaves flags at the same position in the order they came.
    std::stable_sort(
        mark.flags.begin(), mark.flags.end(),
        [](const DictationFlag& a, const DictationFlag& b) { return a.position < b.position; });
    if (mark.flags.size() > SessionState::MaxFlags)
        mark.flags.resize(SessionState::MaxFlags);
    for (DictationFlag& flag : mark.flags)
        flag.note = SessionState::NoteLine(flag.note);
    return mark;
}

QList<DictationFlag> FlagsOf(const QJsonArray& array) {
    QList<DictationFlag> flags;
    for (const QJsonValue& value : array) {
        const QJsonObject flag = value.toObject();
        if (flags.size() < SessionState::MaxFlags && flag.value(PositionField).isDouble())
            flags.append({flag.value(PositionField).toDouble(), flag.value(NoteField).toString()});
    }
    return flags;
}

QJsonArray FlagsJson(const QList<DictationFlag>& flags) {
    QJsonArray array;
    for (const DictationFlag& flag : flags)
        array.append(QJsonObject{{PositionField, flag.position}, {NoteField, flag.note}});
    return array;
}

} // namespace

QString SessionState::NoteLine(const QString& note) {
    // Cut first; each replacement below is one character for one, so the length stays within the
    // limit. Running it on a line already kept changes nothing, which lets AsKept be used both on
    // reading and on keeping.
    QString line = note.left(MaxNoteLength);
    for (QChar& character : line)
        if (character.category() == QChar::Other_Control ||
            character.category() == QChar::Separator_Line ||
            character.category() == QChar::Separator_Paragraph)
            character = QLatin1Char(' ');
    return line;
}

std::optional<SessionState> SessionState::FromJson(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // An unreadable document gives an empty object here, so the fields can be looked up before the
    // error is tested.
    const QJsonObject root = document.object();
    // The marks are left out of this test, since a state without them is still valid.
    if (error.error != QJsonParseError::NoError || !document.isObject() ||
        root.value(VersionField).toInt(-1) != Version || !root.value(PositionsField).isArray() ||
        !root.value(RecentField).isArray())
        return std::nullopt;
    SessionState state;
    for (const QJsonValue& value : root.value(PositionsField).toArray()) {
        const QJsonObject entry = value.toObject();
        const std::optional<FileKey> key = KeyOf(entry);
        // The default of -1 makes an entry without a position fail the test below instead of
        // resuming at 0.
        const double position = entry.value(PositionField).toDouble(-1);
        // Entries are stored newest first, so once the limit is reached it is the older ones that
        // are left out.
        if (key && position >= 0 && std::isfinite(position) &&
            state.positions_.size() < MaxPositions)
            state.positions_.append({*key, position});
    }
    // A missing field turns into an empty array, and the loop does nothing.
    for (const QJsonValue& value : root.value(MarksField).toArray()) {
        const QJsonObject entry = value.toObject();
        const std::optional<FileKey> key = KeyOf(entry);
        // Brought into kept form before the test for plain: a mark with nothing but a flag at -3
        // loses the flag, becomes plain and is left out.
        const DictationMark mark =
            AsKept({entry.value(DoneField).toBool(), entry.value(UrgentField).toBool(),
                    entry.value(NoteField).toString(), FlagsOf(entry.value(FlagsField).toArray())});
        if (key && !mark.IsPlain() && state.marks_.size() < MaxMarks)
            state.marks_.append({*key, mark});
    }
    // Of a name listed twice the first, and so the newer, place counts.
    for (const QJsonValue& value : root.value(RecentField).toArray())
        if (const std::optional<QString> name = Unescaped(value);
            name && !state.recent_.contains(*name) && state.recent_.size() < MaxRecent)
            state.recent_.append(*name);
    return state;
}

bool SessionState::IsNewerVersion(const QByteArray& bytes) {
    // Garbage and states without a version read as -1, so they do not count as newer.
    return QJsonDocument::fromJson(bytes).object().value(VersionField).toInt(-1) > Version;
}

QByteArray SessionState::ToJson() const {
    QJsonArray positions;
    for (const Kept& kept : positions_)
        positions.append(QJsonObject{{PathField, Escaped(kept.key.path)},
                                     {SizeField, kept.key.size},
                                     {ModifiedField, kept.key.modifiedMs},
                                     {PositionField, kept.position}});
    QJsonArray marks;
    for (const Marked& marked : marks_)
        marks.append(QJsonObject{{PathField, Escaped(marked.key.path)},
                                 {SizeField, marked.key.size},
                                 {ModifiedField, marked.key.modifiedMs},
                                 {DoneField, marked.mark.done},
                                 {UrgentField, marked.mark.urgent},
                                 {NoteField, marked.mark.note},
                                 {FlagsField, FlagsJson(marked.mark.flags)}});
    QJsonArray recent;
    for (const QString& name : recent_)
        recent.append(Escaped(name));
    return QJsonDocument(QJsonObject{{VersionField, Version},
                                     {PositionsField, positions},
                                     {MarksField, marks},
                                     {RecentField, recent}})
        .toJson(QJsonDocument::Indented);
}

std::optional<double> SessionState::PositionOf(const FileKey& key) const {
    // Compares size and time as well as path, so a recording that was overwritten under the same
    // name does not take over the old position.
    for (const Kept& kept : positions_)
        if (kept.key == key)
            return kept.position;
    return std::nullopt;
}

void SessionState::KeepPosition(const FileKey& key, double position) {
    // Goes by path alone, so an entry for an earlier recording of that name goes too and a path
    // has at most one position after this.
    positions_.removeIf([&key](const Kept& kept) { return kept.key.path == key.path; });
    positions_.prepend({key, position});
    // The newest stands in front, so shortening the list drops from the old end: the 201st entry
    // goes.
    if (positions_.size() > MaxPositions)
        positions_.resize(MaxPositions);
}

DictationMark SessionState::MarkOf(const FileKey& key) const {
    for (const Marked& marked : marks_)
        if (marked.key == key)
            return marked.mark;
    return {};
}

void SessionState::KeepMark(const FileKey& key, const DictationMark& mark) {
    marks_.removeIf([&key](const Marked& marked) { return marked.key.path == key.path; });
    // Tested after the removal, so setting a mark back to plain deletes the one kept before.
    if (mark.IsPlain())
        return;
    marks_.prepend({key, AsKept(mark)});
    if (marks_.size() > MaxMarks)
        marks_.resize(MaxMarks);
}

void SessionState::ForEachPosition(const std::function<void(const FileKey&, double)>& visit) const {
    // Walks the list itself, so visit must not add or remove entries of this state.
    for (const Kept& kept : positions_)
        visit(kept.key, kept.position);
}

void SessionState::ForEachMark(
    const std::function<void(const FileKey&, const DictationMark&)>& visit) const {
    for (const Marked& marked : marks_)
        visit(marked.key, marked.mark);
}

void SessionState::AddRecent(const QString& name) {
    // A name that is too long leaves the list as it was, including the order.
    if (name.size() > MaxNameLength)
        return;
    // Removed before it is put in front, so opening a listed file again moves it up instead of
    // listing it twice.
    recent_.removeAll(name);
    recent_.prepend(name);
    if (recent_.size() > MaxRecent)
        recent_.resize(MaxRecent);
}

void SessionState::RemoveRecent(const QString& name) {
    recent_.removeAll(name);
}

void SessionState::RenameRecent(const QString& from, const QString& to) {
    if (!recent_.contains(from) || to.size() > MaxNameLength)
        return;
    // The new name may already have a place of its own; that one goes, and the renamed entry keeps
    // its place.
    recent_.removeAll(to);
    // Looked up after the removal, which may shift the entries: with the new name at 0 and the old
    // at 1, the old is now at 0.
    recent_[recent_.indexOf(from)] = to;
}
