// GIO first: its headers use names that Qt's headers define as macros.
#include <gio/gio.h>

#include "GnomeShortcuts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// GNOME's settings in a store under a private XDG_CONFIG_HOME, set by CTest: a keyfile
// (GSETTINGS_BACKEND=keyfile) or dconf, GNOME's own (GSETTINGS_BACKEND=dconf, on a private bus
// that starts dconf's service); the schemas are installed from gnome-settings-daemon-common.
namespace {

// The stores that keep settings for other programs too; the file each keeps them in.
QString StoreFile() {
    const QString backend = qEnvironmentVariable("GSETTINGS_BACKEND");
    if (backend == QLatin1String("keyfile"))
        return QStringLiteral("glib-2.0/settings/keyfile");
    if (backend == QLatin1String("dconf"))
        return QStringLiteral("dconf/user");
    return {};
}

const QString Folder =
    QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/");
const QString TypistPath = Folder + QStringLiteral("custom0/");
constexpr char ListSchema[] = "org.gnome.settings-daemon.plugins.media-keys";
constexpr char EntrySchema[] = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Settings = std::unique_ptr<GSettings, Unref>;

Settings Entry(const QString& path) {
    return Settings(g_settings_new_with_path(EntrySchema, path.toUtf8().constData()));
}

QString Text(const QString& path, const char* key) {
    const Settings entry = Entry(path);
    gchar* text = g_settings_get_string(entry.get(), key);
    const QString value = QString::fromUtf8(text);
    g_free(text);
    return value;
}

QStringList List() {
    const Settings settings(g_settings_new(ListSchema));
    gchar** paths = g_settings_get_strv(settings.get(), "custom-keybindings");
    QStringList list;
    for (gchar** path = paths; *path != nullptr; ++path)
        list << QString::fromUtf8(*path);
    g_strfreev(paths);
    return list;
}

// What the typist set up in GNOME's Settings before this program came.
void AddTypistEntry() {
    const Settings entry = Entry(TypistPath);
    g_settings_set_string(entry.get(), "name", "Terminal");
    g_settings_set_string(entry.get(), "command", "gnome-terminal");
    g_settings_set_string(entry.get(), "binding", "<Super>t");
    const Settings settings(g_settings_new(ListSchema));
    const QByteArray path = TypistPath.toUtf8();
    const char* const paths[] = {path.constData(), nullptr};
    g_settings_set_strv(settings.get(), "custom-keybindings", paths);
    g_settings_sync();
}

QList<DesktopShortcut> Shortcuts() {
    return {{QStringLiteral("play-pause"), QStringLiteral("Play/Pause"), Qt::Key_Pause},
            {QStringLiteral("rewind"), QStringLiteral("Rewind"),
             QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space)},
            {QStringLiteral("copy-timestamp"), QStringLiteral("Copy Timestamp"), {}}};
}

QList<QPair<QString, QString>> Pairs(const QList<CustomShortcutsStore::Entry>& entries) {
    QList<QPair<QString, QString>> pairs;
    for (const CustomShortcutsStore::Entry& entry : entries)
        pairs << qMakePair(entry.id, entry.binding);
    return pairs;
}

} // namespace

class TestGnomeShortcuts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keepsTheTypistsEntries();
    void commandRunsTheProgram();
    void staleAndClashing();
    void programWithoutATextNameAddsNothing();
    void sameKeyText_data();
    void sameKeyText();
    void unavailable();

private:
    QTemporaryDir config_;
};

void TestGnomeShortcuts::initTestCase() {
    QVERIFY(config_.isValid());
    // Before GIO picks its settings backend, which reads the folder once.
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    if (qEnvironmentVariable("GSETTINGS_BACKEND") != QLatin1String("dconf"))
        return;
    // dconf's service, started by the bus at the first write, writes where its environment says:
    // into this test's folder, never the user's own settings.
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    QVERIFY2(bus != nullptr, error != nullptr ? error->message : "");
    GVariantBuilder environment;
    g_variant_builder_init(&environment, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&environment, "{ss}", "XDG_CONFIG_HOME",
                          config_.path().toUtf8().constData());
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "UpdateActivationEnvironment", g_variant_new("(a{ss})", &environment), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    g_object_unref(bus);
    QVERIFY2(reply != nullptr, error != nullptr ? error->message : "");
    g_variant_unref(reply);
}

void TestGnomeShortcuts::keepsTheTypistsEntries() {
    if (StoreFile().isEmpty())
        QSKIP("needs GSETTINGS_BACKEND=keyfile or dconf");
    GnomeShortcuts gnome(QStringLiteral("/opt/Auralis 2000/Auralis2000"));
    QCOMPARE(gnome.Unavailable(), QString());
    AddTypistEntry();

    QCOMPARE(gnome.Add(Shortcuts()), QString());
    const QString ours = Folder + QStringLiteral("auralis2000-");
    QCOMPARE(List(), (QStringList{TypistPath, ours + "play-pause/", ours + "rewind/",
                                  ours + "copy-timestamp/"}));
    QCOMPARE(Pairs(gnome.Ours()), (QList<QPair<QString, QString>>{
                                      {"play-pause", "Pause"},
                                      {"rewind", "<Control><Alt>space"},
                                      {"copy-timestamp", ""}}));
    QCOMPARE(Text(ours + "rewind/", "command"),
             QStringLiteral("'/opt/Auralis 2000/Auralis2000' --command 'rewind'"));
    QCOMPARE(Text(ours + "rewind/", "name"), QStringLiteral("Auralis 2000: Rewind"));

    // Adding again replaces ours: one left out is gone, entry and all.
    QCOMPARE(gnome.Add(Shortcuts().mid(1, 1)), QString());
    QCOMPARE(Pairs(gnome.Ours()),
             (QList<QPair<QString, QString>>{{"rewind", "<Control><Alt>space"}}));
    QCOMPARE(Text(ours + "play-pause/", "command"), QString());

    QCOMPARE(gnome.Remove(), QString());
    QCOMPARE(List(), QStringList{TypistPath});
    QVERIFY(gnome.Ours().isEmpty());
    QCOMPARE(Text(ours + "rewind/", "binding"), QString());
    QCOMPARE(Text(TypistPath, "name"), QStringLiteral("Terminal"));
    QCOMPARE(Text(TypistPath, "command"), QStringLiteral("gnome-terminal"));
    QCOMPARE(Text(TypistPath, "binding"), QStringLiteral("<Super>t"));

    // Stored for other programs too, not only in this one's memory.
    QFile store(config_.filePath(StoreFile()));
    QVERIFY(store.open(QIODevice::ReadOnly));
    QVERIFY(store.readAll().contains("custom0"));
}

// GNOME starts a custom shortcut's command as a desktop entry's command line: field codes
// expanded, then split into words. A path with a space, quotes, '%' and '$' must reach the
// program whole, with nothing run in its stead.
void TestGnomeShortcuts::commandRunsTheProgram() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString programFolder = folder.filePath(QStringLiteral("it's a \"test\" 100%d $HOME"));
    QVERIFY(QDir().mkpath(programFolder));
    const QString program = programFolder + QStringLiteral("/Auralis2000");
    const QString output = folder.filePath(QStringLiteral("arguments"));
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$AURALIS_TEST_OUTPUT.part\"\n"
                 "mv \"$AURALIS_TEST_OUTPUT.part\" \"$AURALIS_TEST_OUTPUT\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("AURALIS_TEST_OUTPUT", output.toUtf8());

    const QByteArray command =
        GnomeShortcuts::CommandLine(program, QStringLiteral("play-pause")).toUtf8();
    GError* error = nullptr;
    GAppInfo* app = g_app_info_create_from_commandline(command.constData(), nullptr,
                                                       G_APP_INFO_CREATE_NONE, &error);
    QVERIFY2(app != nullptr, error != nullptr ? error->message : "");
    const bool launched = g_app_info_launch(app, nullptr, nullptr, &error);
    g_object_unref(app);
    QVERIFY2(launched, error != nullptr ? error->message : "");

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(output), 10000);
    QFile arguments(output);
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(arguments.readAll()),
             program + QStringLiteral("\n--command\nplay-pause\n"));
}

// An entry of ours left by the program at another place, and keys the typist's entry has.
void TestGnomeShortcuts::staleAndClashing() {
    if (StoreFile().isEmpty())
        QSKIP("needs GSETTINGS_BACKEND=keyfile or dconf");
    AddTypistEntry();
    {
        const Settings typist = Entry(TypistPath);
        g_settings_set_string(typist.get(), "binding", "<Primary><Alt>SPACE");
    }
    QCOMPARE(GnomeShortcuts(QStringLiteral("/old/Auralis2000")).Add(Shortcuts()), QString());

    GnomeShortcuts gnome(QStringLiteral("/new/Auralis2000"));
    const QList<CustomShortcutsStore::Entry> ours = gnome.Ours();
    QCOMPARE(ours.size(), 3);
    QCOMPARE(ours.at(1).command, QStringLiteral("'/old/Auralis2000' --command 'rewind'"));
    QVERIFY(ours.at(1).stale);
    QVERIFY(!GnomeShortcuts(QStringLiteral("/old/Auralis2000")).Ours().at(1).stale);

    const QList<CustomShortcutsStore::Clash> clashes = gnome.Clashes(Shortcuts());
    QCOMPARE(clashes.size(), 1);
    QCOMPARE(clashes.at(0).shortcut.id, QStringLiteral("rewind"));
    QCOMPARE(clashes.at(0).theirs, QStringLiteral("Terminal"));
    QVERIFY(gnome.Remove().isEmpty());
}

// A program in a folder whose name is not UTF-8 has no path GNOME's settings can hold: a bare
// name would start whatever "Auralis2000" the PATH finds.
void TestGnomeShortcuts::programWithoutATextNameAddsNothing() {
    if (StoreFile().isEmpty())
        QSKIP("needs GSETTINGS_BACKEND=keyfile or dconf");
    GnomeShortcuts gnome{QString()};
    const QString refusal = gnome.Add(Shortcuts());
    QVERIFY2(refusal.contains(QStringLiteral("UTF-8")), qPrintable(refusal));
    QVERIFY(gnome.Ours().isEmpty());
}

void TestGnomeShortcuts::sameKeyText_data() {
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<bool>("same");
    QTest::newRow("same text") << "F10" << "F10" << true;
    QTest::newRow("letter case of the key") << "f10" << "F10" << true;
    QTest::newRow("Primary is Control") << "<Primary><Alt>space" << "<Control><Alt>space" << true;
    QTest::newRow("modifiers in another order") << "<Alt><Ctrl>space" << "<Control><Alt>space"
                                                << true;
    QTest::newRow("a modifier more") << "<Shift>F10" << "F10" << false;
    QTest::newRow("another key") << "F11" << "F10" << false;
    QTest::newRow("no key is no clash") << "" << "" << false;
    QTest::newRow("disabled") << "disabled" << "disabled" << false;
}

void TestGnomeShortcuts::sameKeyText() {
    QFETCH(QString, theirs);
    QFETCH(QString, ours);
    QFETCH(bool, same);
    const QString a = GnomeShortcuts::SameKeyText(theirs);
    QCOMPARE(!a.isEmpty() && a == GnomeShortcuts::SameKeyText(ours), same);
}

// Run by CTest a second time without GNOME's schemas, and a third with GIO's memory store:
// unavailable exactly there, where the shortcuts cannot be kept; available with the keyfile and
// dconf.
void TestGnomeShortcuts::unavailable() {
    QCOMPARE(GnomeShortcuts(QStringLiteral("Auralis2000")).Unavailable().isEmpty(),
             !StoreFile().isEmpty());
}

QTEST_GUILESS_MAIN(TestGnomeShortcuts)
#include "test_GnomeShortcuts.moc"
