/*
 * Holds the program's actions as one table and answers questions about it: a row by id, the
 * command list, and captions for menus and for plain lists. All builds the table and Find searches
 * it, while the text helpers work on rows handed to them. The rows hold data alone; ActionTable
 * joins them by id to the handlers that do the work. Captions stay untranslated in the table and
 * are translated when asked for.
 */
#include "ActionRows.h"

#include "ActionTable.h"
#include "VirtualKeys.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

using namespace VirtualKeys;
using Menu = ActionMenu;

// A key slot without a key until the typist chooses one.
ActionKey NoKey(QStringView setting) {
    // Code 0 goes with a slot that has no default key. The setting's name is still fixed, so a key
    // chosen later has somewhere to be stored.
    return {{setting, u"", u""}, 0, nullptr};
}

// One of the transport keys, on its own slot by default.
ActionKey TransportKey(QStringView setting, QStringView key, qint32 virtualKey,
                       const char* caption = nullptr) {
    // The key is given twice, as text for the setting and as a code, and the two must name the
    // same key: u"F7" goes with VK_F7. A second slot of an action passes a caption, as Play/Pause
    // does for F7.
    return {{setting, key, u""}, virtualKey, caption};
}

} // namespace

namespace ActionRows {

// The table is built on the first call and stays unchanged until the program exits, so callers may
// keep the reference returned here and the pointers from Find.
const std::vector<ActionRow>& All() {
    using T = ActionTable;
    // Values go by position: id, caption, repeats while held, menu, group, checkable, keys.
    // QT_TRANSLATE_NOOP marks a caption for translation but leaves the string as it is. Rows of
    // one menu need not be neighbours, yet their group numbers rise in table order: Position runs
    // 0, 0, 1, 2, 2, 2, 2, with the flags far below Go to Time. Play and Pause have an empty key
    // list and are reached by id, not by a global key.
    static const std::vector<ActionRow> rows{
        {T::PlayPause, QT_TRANSLATE_NOOP("ActionTable", "Play/Pause"), false, Menu::None, 0, false,
         {TransportKey(u"Key Play Pause", u"Pause", VK_PAUSE),
          TransportKey(u"Key Play Pause 2", u"F7", VK_F7,
                       QT_TRANSLATE_NOOP("ActionTable", "Play/Pause (second key)"))}},
        {T::Play, QT_TRANSLATE_NOOP("ActionTable", "Play"), false, Menu::None, 0, false, {}},
        {T::Pause, QT_TRANSLATE_NOOP("ActionTable", "Pause"), false, Menu::None, 0, false, {}},
        {T::Beginning, QT_TRANSLATE_NOOP("ActionTable", "Go to Beginning"), false, Menu::None, 0,
         false, {TransportKey(u"Key Go to Beginning", u"F9", VK_F9)}},
        {T::Rewind, QT_TRANSLATE_NOOP("ActionTable", "Rewind"), true, Menu::None, 0, false,
         {TransportKey(u"Key Rewind", u"F10", VK_F10)}},
        {T::FastForward, QT_TRANSLATE_NOOP("ActionTable", "Fast Forward"), true, Menu::None, 0,
         false, {TransportKey(u"Key Fast Forward", u"F11", VK_F11)}},
        {T::End, QT_TRANSLATE_NOOP("ActionTable", "Go to End"), false, Menu::None, 0, false,
         {TransportKey(u"Key Go to End", u"F12", VK_F12)}},
        {T::CopyTimestamp, QT_TRANSLATE_NOOP("ActionTable", "&Copy Timestamp"), false,
         Menu::Position, 0, false, {NoKey(u"Key Copy Timestamp")}},
        {T::GotoTimestamp, QT_TRANSLATE_NOOP("ActionTable", "Go to &Timestamp"), false,
         Menu::Position, 0, false, {NoKey(u"Key Go to Timestamp")}},
        {T::Faster, QT_TRANSLATE_NOOP("ActionTable", "Increase Playrate"), false, Menu::None, 0,
         false, {NoKey(u"Key Increase Playrate")}},
        {T::Slower, QT_TRANSLATE_NOOP("ActionTable", "Decrease Playrate"), false, Menu::None, 0,
         false, {NoKey(u"Key Decrease Playrate")}},
        {T::GoToTime, QT_TRANSLATE_NOOP("ActionTable", "Go to T&ime..."), false, Menu::Position, 1,
         false, {NoKey(u"Key Go to Time")}},
        {T::LoopLast, QT_TRANSLATE_NOOP("ActionTable", "&Loop the Last Seconds"), false,
         Menu::LoopsAndPhrases, 0, false, {NoKey(u"Key Loop Last Seconds")}},
        {T::MarkA, QT_TRANSLATE_NOOP("ActionTable", "Mark Loop &Start (A)"), false,
         Menu::LoopsAndPhrases, 0, false, {NoKey(u"Key Mark Loop Start")}},
        {T::MarkB, QT_TRANSLATE_NOOP("ActionTable", "Mark Loop &End (B)"), false,
         Menu::LoopsAndPhrases, 0, false, {NoKey(u"Key Mark Loop End")}},
        {T::LoopOff, QT_TRANSLATE_NOOP("ActionTable", "Loop &Off"), false, Menu::LoopsAndPhrases,
         0, false, {NoKey(u"Key Loop Off")}},
        {T::NextPhrase, QT_TRANSLATE_NOOP("ActionTable", "&Next Phrase"), true,
         Menu::LoopsAndPhrases, 1, false, {NoKey(u"Key Next Phrase")}},
        {T::PreviousPhrase, QT_TRANSLATE_NOOP("ActionTable", "&Previous Phrase"), true,
         Menu::LoopsAndPhrases, 1, false, {NoKey(u"Key Previous Phrase")}},
        {T::SpeechBand, QT_TRANSLATE_NOOP("ActionTable", "Sp&eech Band On/Off"), false,
         Menu::Sound, 0, true, {NoKey(u"Key Speech Band")}},
        {T::NoiseReduction, QT_TRANSLATE_NOOP("ActionTable", "&Noise Reduction On/Off"), false,
         Menu::Sound, 0, true, {NoKey(u"Key Noise Reduction")}},
        {T::LevelVoices, QT_TRANSLATE_NOOP("ActionTable", "&Level Voices On/Off"), false,
         Menu::Sound, 0, true, {NoKey(u"Key Level Voices")}},
        {T::VolumeBoost, QT_TRANSLATE_NOOP("ActionTable", "Next Volume &Boost"), false,
         Menu::Sound, 1, false, {NoKey(u"Key Volume Boost")}},
        {T::ChannelBoth, QT_TRANSLATE_NOOP("ActionTable", "B&oth Channels"), false, Menu::Sound, 2,
         true, {NoKey(u"Key Both Channels")}},
        {T::ChannelLeft, QT_TRANSLATE_NOOP("ActionTable", "Le&ft Channel Only"), false,
         Menu::Sound, 2, true, {NoKey(u"Key Left Channel")}},
        {T::ChannelRight, QT_TRANSLATE_NOOP("ActionTable", "&Right Channel Only"), false,
         Menu::Sound, 2, true, {NoKey(u"Key Right Channel")}},
        {T::ChannelMono, QT_TRANSLATE_NOOP("ActionTable", "Channels Mixed to &Mono"), false,
         Menu::Sound, 2, true, {NoKey(u"Key Mono")}},
        {T::SkipPauses, QT_TRANSLATE_NOOP("ActionTable", "Skip &Pauses On/Off"), false,
         Menu::Sound, 3, true, {NoKey(u"Key Skip Pauses")}},
        {T::ShowList, QT_TRANSLATE_NOOP("ActionTable", "Dictation &List..."), false,
         Menu::Dictation, 0, false, {NoKey(u"Key Dictation List")}},
        {T::MarkDone, QT_TRANSLATE_NOOP("ActionTable", "Mark Dictation &Done"), false,
         Menu::Dictation, 1, false, {NoKey(u"Key Mark Done")}},
        {T::MarkDoneNext, QT_TRANSLATE_NOOP("ActionTable", "Mark Done and Ne&xt"), false,
         Menu::Dictation, 1, false, {NoKey(u"Key Mark Done and Next")}},
        {T::NextDictation, QT_TRANSLATE_NOOP("ActionTable", "&Next Dictation"), false,
         Menu::Dictation, 1, false, {NoKey(u"Key Next Dictation")}},
        {T::Flag, QT_TRANSLATE_NOOP("ActionTable", "&Flag This Spot"), false, Menu::Position, 2,
         false, {NoKey(u"Key Flag")}},
        {T::NextFlag, QT_TRANSLATE_NOOP("ActionTable", "Ne&xt Flag"), true, Menu::Position, 2,
         false, {NoKey(u"Key Next Flag")}},
        {T::PreviousFlag, QT_TRANSLATE_NOOP("ActionTable", "Pre&vious Flag"), true,
         Menu::Position, 2, false, {NoKey(u"Key Previous Flag")}},
        {T::FlagNote, QT_TRANSLATE_NOOP("ActionTable", "Flag with &Note..."), false,
         Menu::Position, 2, false, {NoKey(u"Key Flag with Note")}},
    };
    return rows;
}

// Walks the rows in order and compares ids exactly, case included. Callers must test for null, as
// ActionTable::Caption does.
const ActionRow* Find(const QString& id) {
    const std::vector<ActionRow>& rows = All();
    const auto found =
        std::find_if(rows.cbegin(), rows.cend(), [&id](const ActionRow& row) { return row.id == id; });
    return found == rows.cend() ? nullptr : &*found;
}

QString CommandList(const std::vector<ActionRow>& rows) {
    QString list;
    for (const ActionRow& row : rows)
        list += QStringLiteral("  ") + row.id + QLatin1Char('\n');
    return list;
}

QString MenuCaption(const ActionRow& row) {
    // The context string must match the one in QT_TRANSLATE_NOOP, or the lookup misses and the
    // source text comes back.
    return QCoreApplication::translate("ActionTable", row.caption);
}

// Marks are stripped after translation, because a translation may mark another letter. "Go to
// T&ime..." becomes "Go to Time..."; for "A && B" the first & is skipped and the second copied,
// giving "A & B".
QString Caption(const ActionRow& row) {
    const QString marked = MenuCaption(row);
    QString plain;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        // An & at the very end has nothing to mark and is kept; without the length test the index
        // would run past the string.
        if (marked[i] == u'&' && i + 1 < marked.size())
            ++i;
        plain.append(marked[i]);
    }
    return plain;
}

} // namespace ActionRows
