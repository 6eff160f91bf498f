// GIO first: its headers use names that Qt's headers define as macros.
// clang-format off
#include <gio/gio.h>
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
// clang-format on

#include "GnomeShortcuts.h"

#include "ShortcutText.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <dlfcn.h>
#include <memory>
#include <vector>

// GIO, loaded the first time GNOME's settings are wanted rather than at program start: the
// shortcuts matter on a few desktops only, and GIO brings five libraries of its own to every
// start. The functions keep GIO's names and types.
namespace Gio {

// The types come from GIO's header through decltype, which evaluates nothing, so no symbol is
// linked. Each pointer is null until Load has run, and calling through one before that crashes;
// Unavailable is the method here that runs Load, so it has to come before Add, Ours, Clashes and
// Remove.
decltype(&::g_free) g_free = nullptr;
decltype(&::g_object_unref) g_object_unref = nullptr;
decltype(&::g_settings_backend_get_default) g_settings_backend_get_default = nullptr;
decltype(&::g_settings_get_string) g_settings_get_string = nullptr;
decltype(&::g_settings_get_strv) g_settings_get_strv = nullptr;
decltype(&::g_settings_new) g_settings_new = nullptr;
decltype(&::g_settings_new_with_path) g_settings_new_with_path = nullptr;
decltype(&::g_settings_reset) g_settings_reset = nullptr;
decltype(&::g_settings_schema_has_key) g_settings_schema_has_key = nullptr;
decltype(&::g_settings_schema_source_get_default) g_settings_schema_source_get_default = nullptr;
decltype(&::g_settings_schema_source_lookup) g_settings_schema_source_lookup = nullptr;
decltype(&::g_settings_schema_unref) g_settings_schema_unref = nullptr;
decltype(&::g_settings_set_string) g_settings_set_string = nullptr;
decltype(&::g_settings_set_strv) g_settings_set_strv = nullptr;
decltype(&::g_settings_sync) g_settings_sync = nullptr;
decltype(&::g_strfreev) g_strfreev = nullptr;
decltype(&::g_type_name) g_type_name = nullptr;

// Looks the name up through the library's handle; dlsym also searches the libraries it depends on,
// which is how g_free and g_object_unref are found through the GIO handle.
template <typename Function> bool Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// True once every function above is there; tried once.
bool Load() {
    // The static's initialiser runs once, so a failure is remembered as well and later calls do
    // not try again. The && chain stops at the first missing name, which leaves the pointers after
    // it null.
    static const bool loaded = [] {
        // The handle is never closed, so the resolved pointers stay valid for as long as the
        // program runs.
        void* library = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        return library != nullptr && Resolve(library, "g_free", g_free) &&
               Resolve(library, "g_object_unref", g_object_unref) &&
               Resolve(library, "g_settings_backend_get_default", g_settings_backend_get_default) &&
               Resolve(library, "g_settings_get_string", g_settings_get_string) &&
               Resolve(library, "g_settings_get_strv", g_settings_get_strv) &&
               Resolve(library, "g_settings_new", g_settings_new) &&
               Resolve(library, "g_settings_new_with_path", g_settings_new_with_path) &&
               Resolve(library, "g_settings_reset", g_settings_reset) &&
               Resolve(library, "g_settings_schema_has_key", g_settings_schema_has_key) &&
               Resolve(library, "g_settings_schema_source_get_default",
                       g_settings_schema_source_get_default) &&
               Resolve(library, "g_settings_schema_source_lookup",
                       g_settings_schema_source_lookup) &&
               Resolve(library, "g_settings_schema_unref", g_settings_schema_unref) &&
               Resolve(library, "g_settings_set_string", g_settings_set_string) &&
               Resolve(library, "g_settings_set_strv", g_settings_set_strv) &&
               Resolve(library, "g_settings_sync", g_settings_sync) &&
               Resolve(library, "g_strfreev", g_strfreev) &&
               Resolve(library, "g_type_name", g_type_name);
    }();
    return loaded;
}

} // namespace Gio

namespace {

constexpr char ListSchema[] = "org.gnome.settings-daemon.plugins.media-keys";
constexpr char EntrySchema[] = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr char ListKey[] = "custom-keybindings";
constexpr char NameKey[] = "name";
constexpr char CommandKey[] = "command";
constexpr char BindingKey[] = "binding";

const QString EntryFolder =
    QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/");
// Built from EntryFolder, so it must stay below it: statics of one source file are initialised in
// the order they are written. This prefix is what tells this program's entries from the typist's,
// and changing it would make existing entries count as theirs.
const QString OurPrefix = EntryFolder + QStringLiteral("auralis2000-");

struct GObjectUnref {
    void operator()(gpointer object) const { Gio::g_object_unref(object); }
};
using Settings = std::unique_ptr<GSettings, GObjectUnref>;

struct StrvFree {
    void operator()(gchar** strings) const { Gio::g_strfreev(strings); }
};

struct GFree {
    void operator()(gchar* text) const { Gio::g_free(text); }
};

// Has to pass before any settings object is made: g_settings_new ends the whole program when the
// schema is not installed, and reading or writing a key the schema lacks does so too.
bool HasSchema(const char* id, std::initializer_list<const char*> keys) {
    GSettingsSchemaSource* source = Gio::g_settings_schema_source_get_default();
    if (source == nullptr)
        return false;
    GSettingsSchema* schema = Gio::g_settings_schema_source_lookup(source, id, TRUE);
    if (schema == nullptr)
        return false;
    bool complete = true;
    for (const char* key : keys)
        complete = complete && Gio::g_settings_schema_has_key(schema, key);
    Gio::g_settings_schema_unref(schema);
    return complete;
}

// An id that can be part of an entry's path and a command line as it is.
bool IsPlainId(const QString& id) {
    // \A and \z tie the pattern to the whole text; $ would also accept a line break at the end.
    // The + refuses an empty id, and capitals, slashes, blanks and quotes are refused too.
    static const QRegularExpression plain(QStringLiteral("\\A[a-z0-9-]+\\z"));
    return plain.match(id).hasMatch();
}

// The closing slash is needed: GSettings takes only paths that begin and end with one.
QString PathOf(const QString& id) {
    return OurPrefix + id + QLatin1Char('/');
}

// The id of one of our entries' paths; empty for the typist's.
QString IdOf(const QString& path) {
    if (!path.startsWith(OurPrefix) || !path.endsWith(QLatin1Char('/')))
        return {};
    // What lies between the prefix and the closing slash: .../auralis2000-play/ gives play. For
    // .../auralis2000-a/b/ the rest is a/b, which is not plain, so that path counts as the
    // typist's.
    const QString id = path.mid(OurPrefix.size()).chopped(1);
    return IsPlainId(id) ? id : QString();
}

Settings ListSettings() {
    return Settings(Gio::g_settings_new(ListSchema));
}

Settings EntrySettings(const QString& path) {
    return Settings(Gio::g_settings_new_with_path(EntrySchema, path.toUtf8().constData()));
}

QStringList ReadList() {
    const Settings settings = ListSettings();
    const std::unique_ptr<gchar*, StrvFree> paths(
        Gio::g_settings_get_strv(settings.get(), ListKey));
    QStringList list;
    for (gchar** path = paths.get(); *path != nullptr; ++path)
        list << QString::fromUtf8(*path);
    return list;
}

bool WriteList(const QStringList& list) {
    QList<QByteArray> bytes;
    // The vector below only points into these byte arrays, so they are complete before the first
    // pointer is taken and live until GIO has been called.
    for (const QString& path : list)
        bytes << path.toUtf8();
    std::vector<const gchar*> paths;
    for (const QByteArray& path : std::as_const(bytes))
        paths.push_back(path.constData());
    // GIO finds the end of the array by this null; without it, it would read past the last path.
    paths.push_back(nullptr);
    const Settings settings = ListSettings();
    // FALSE means the key is not writable. TRUE says nothing yet about what reaches the store, so
    // the callers sync and read back.
    return Gio::g_settings_set_strv(settings.get(), ListKey, paths.data()) != FALSE;
}

QString ReadText(GSettings* settings, const char* key) {
    const std::unique_ptr<gchar, GFree> text(Gio::g_settings_get_string(settings, key));
    return QString::fromUtf8(text.get());
}

bool WriteText(GSettings* settings, const char* key, const QString& text) {
    return Gio::g_settings_set_string(settings, key, text.toUtf8().constData()) != FALSE;
}

void ResetEntry(const QString& path) {
    const Settings entry = EntrySettings(path);
    for (const char* key : {NameKey, CommandKey, BindingKey})
        Gio::g_settings_reset(entry.get(), key);
}

QStringList WithoutOurs(const QStringList& list) {
    QStringList others;
    for (const QString& path : list)
        if (IdOf(path).isEmpty())
            others << path;
    return others;
}

// Single quotes keep every character for the shell words; '%' is doubled for the desktop-entry
// field codes, which GNOME expands before splitting the words.
QString Quoted(const QString& text) {
    QString quoted = text;
    // The quote closes the string, an escaped quote follows and a new string opens. So it's 5%
    // becomes 'it'\''s 5%%'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

GnomeShortcuts::GnomeShortcuts(const QString& programPath) : programPath_(programPath) {
}

QString GnomeShortcuts::CommandLine(const QString& programPath, const QString& id) {
    const QString program = programPath.isEmpty() ? QStringLiteral("Auralis2000") : programPath;
    return Quoted(program) + QStringLiteral(" --command ") + Quoted(id);
}

QString GnomeShortcuts::Unavailable() const {
    // The order matters: HasSchema calls through pointers that Load fills, so || must stop at a
    // failed Load.
    if (!Gio::Load() || !HasSchema(ListSchema, {ListKey}) ||
        !HasSchema(EntrySchema, {NameKey, CommandKey, BindingKey}))
        return tr("GNOME's keyboard settings are not installed.");
    // Without a real store GIO keeps settings in memory: they would be gone with this program.
    const std::unique_ptr<GSettingsBackend, GObjectUnref> backend(
        Gio::g_settings_backend_get_default());
    if (QLatin1String(Gio::g_type_name(G_OBJECT_TYPE(backend.get()))) ==
        QLatin1String("GMemorySettingsBackend"))
        return tr("GNOME's keyboard settings cannot be stored here.");
    return {};
}

QString GnomeShortcuts::Add(const QList<DesktopShortcut>& shortcuts) {
    if (programPath_.isEmpty())
        return tr("Auralis 2000 is in a folder whose name is not UTF-8 text, which GNOME's "
                  "keyboard settings cannot hold. Move it into a folder with a plain name to add "
                  "the shortcuts.");
    // The paths written in this call, which later become this program's part of the list. An id
    // that is not plain is passed over here and in the check at the end, so it causes no error.
    QStringList ours;
    for (const DesktopShortcut& shortcut : shortcuts) {
        if (!IsPlainId(shortcut.id))
            continue;
        const QString path = PathOf(shortcut.id);
        const Settings entry = EntrySettings(path);
        // The first refused write returns before the list is touched, so the list GNOME reads is
        // unchanged then.
        if (!WriteText(entry.get(), NameKey, tr("Auralis 2000: %1").arg(shortcut.description)) ||
            !WriteText(entry.get(), CommandKey, CommandLine(programPath_, shortcut.id)) ||
            !WriteText(entry.get(), BindingKey, ShortcutText::GnomeAccelerator(shortcut.preferred)))
            return tr("GNOME's keyboard settings cannot be changed.");
        ours << path;
    }
    // The list last, so GNOME never sees an entry of ours half written.
    const QStringList before = ReadList();
    // The typist's paths keep their order and move ahead, and ours are replaced as a whole: A, old
    // ours, B with one new shortcut becomes A, B, new ours.
    if (!WriteList(WithoutOurs(before) + ours))
        return tr("GNOME's keyboard settings cannot be changed.");
    // Entries dropped from the list would keep their values in the store, so those no longer
    // wanted are cleared, after the list has stopped naming them.
    for (const QString& path : before)
        if (!IdOf(path).isEmpty() && !ours.contains(path))
            ResetEntry(path);
    // GSettings writes are asynchronous, and this waits until the pending ones are done. The set
    // calls returning TRUE do not prove the values were kept, so the reading below decides.
    Gio::g_settings_sync();

    const QStringList after = ReadList();
    for (const DesktopShortcut& shortcut : shortcuts) {
        if (!IsPlainId(shortcut.id))
            continue;
        const Settings entry = EntrySettings(PathOf(shortcut.id));
        if (!after.contains(PathOf(shortcut.id)) ||
            ReadText(entry.get(), CommandKey) != CommandLine(programPath_, shortcut.id) ||
            ReadText(entry.get(), BindingKey) != ShortcutText::GnomeAccelerator(shortcut.preferred))
            return tr("GNOME's keyboard settings did not keep the shortcuts.");
    }
    return {};
}

QList<CustomShortcutsStore::Entry> GnomeShortcuts::Ours() const {
    QList<Entry> entries;
    for (const QString& path : ReadList()) {
        const QString id = IdOf(path);
        if (id.isEmpty())
            continue;
        const Settings entry = EntrySettings(path);
        const QString command = ReadText(entry.get(), CommandKey);
        // The last field is true when the full command text differs from the one this program
        // would write, so an entry with the right program but edited arguments is marked as well.
        entries << Entry{id, ReadText(entry.get(), BindingKey), command,
                         command != CommandLine(programPath_, id)};
    }
    return entries;
}

QList<CustomShortcutsStore::Clash>
GnomeShortcuts::Clashes(const QList<DesktopShortcut>& shortcuts) const {
    QList<QPair<QString, QString>> theirs;
    for (const QString& path : ReadList()) {
        if (!IdOf(path).isEmpty())
            continue;
        const Settings entry = EntrySettings(path);
        const QString binding = SameKeyText(ReadText(entry.get(), BindingKey));
        if (!binding.isEmpty())
            theirs << qMakePair(binding, ReadText(entry.get(), NameKey));
    }
    QList<Clash> clashes;
    for (const DesktopShortcut& shortcut : shortcuts) {
        const QString binding = SameKeyText(ShortcutText::GnomeAccelerator(shortcut.preferred));
        // Finds the first entry with the same key, so a shortcut gives at most one clash however
        // many entries share the key. A shortcut without a key has an empty text and matches
        // nothing.
        const auto their = std::find_if(theirs.cbegin(), theirs.cend(), [&binding](const auto& t) {
            return !binding.isEmpty() && t.first == binding;
        });
        if (their != theirs.cend())
            clashes << Clash{shortcut, their->second};
    }
    return clashes;
}

QString GnomeShortcuts::SameKeyText(const QString& accelerator) {
    // GNOME's names for each modifier, as GTK reads them (<Primary> is Control off a Mac).
    static const QList<QPair<QString, QString>> modifiers{
        {QStringLiteral("control"), QStringLiteral("<Control>")},
        {QStringLiteral("ctrl"), QStringLiteral("<Control>")},
        {QStringLiteral("ctl"), QStringLiteral("<Control>")},
        {QStringLiteral("primary"), QStringLiteral("<Control>")},
        {QStringLiteral("alt"), QStringLiteral("<Alt>")},
        {QStringLiteral("mod1"), QStringLiteral("<Alt>")},
        {QStringLiteral("shift"), QStringLiteral("<Shift>")},
        {QStringLiteral("shft"), QStringLiteral("<Shift>")},
        {QStringLiteral("super"), QStringLiteral("<Super>")},
        {QStringLiteral("mod4"), QStringLiteral("<Super>")},
        {QStringLiteral("meta"), QStringLiteral("<Meta>")},
        {QStringLiteral("hyper"), QStringLiteral("<Hyper>")}};
    // Group 1 takes the run of <...> parts, group 2 the key name after them. A stray < or >, or a
    // modifier after the key, fails the match.
    static const QRegularExpression parts(QStringLiteral("\\A((?:<[^<>]*>)*)([^<>]*)\\z"));
    static const QRegularExpression modifier(QStringLiteral("<([^<>]*)>"));
    const QRegularExpressionMatch match = parts.match(accelerator.trimmed());
    const QString key = match.captured(2).trimmed().toLower();
    if (!match.hasMatch() || key.isEmpty() || key == QStringLiteral("disabled"))
        return {};
    QStringList names;
    // <Shift><Primary>F5 and <ctrl><shift>f5 both end as <Control><Shift>f5: names are lowered,
    // mapped, kept once and sorted. A modifier the table lacks stays in, lowered, so it still
    // tells two keys apart.
    for (auto it = modifier.globalMatch(match.captured(1)); it.hasNext();) {
        const QString name = it.next().captured(1).toLower();
        const auto known = std::find_if(modifiers.cbegin(), modifiers.cend(),
                                        [&name](const auto& m) { return m.first == name; });
        const QString canonical =
            known != modifiers.cend() ? known->second : QLatin1Char('<') + name + QLatin1Char('>');
        if (!names.contains(canonical))
            names << canonical;
    }
    names.sort();
    return names.join(QString()) + key;
}

QString GnomeShortcuts::Remove() {
    const QStringList before = ReadList();
    const QStringList others = WithoutOurs(before);
    // Nothing is written when the list holds none of ours. Otherwise the list goes first and the
    // entries are reset after it, the reverse of Add, so the list does not name an emptied entry.
    if (others.size() != before.size() && !WriteList(others))
        return tr("GNOME's keyboard settings cannot be changed.");
    for (const QString& path : before)
        if (!IdOf(path).isEmpty())
            ResetEntry(path);
    Gio::g_settings_sync();
    if (ReadList() != others)
        return tr("GNOME's keyboard settings did not keep the change.");
    return {};
}
