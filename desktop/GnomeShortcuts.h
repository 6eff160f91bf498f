#pragma once

#include "CustomShortcutsStore.h"

#include <QCoreApplication>

// GNOME's custom keyboard shortcuts (the custom-keybindings list of
// org.gnome.settings-daemon.plugins.media-keys, each entry a path of its relocatable
// custom-keybinding schema: name, command, binding), through GSettings. This program's entries
// live at .../custom-keybindings/auralis2000-<id>/ and run "<program> --command <id>"; every
// other entry of the list is the typist's and is kept as it is. An entry of ours whose command
// runs another program path than this one's is stale (the program was moved). Writes are
// flushed and read back before Add or Remove report success. GUI thread.
class GnomeShortcuts : public CustomShortcutsStore {
    Q_DECLARE_TR_FUNCTIONS(GnomeShortcuts)

public:
    // programPath: the program the shortcuts start, its absolute path; empty when that cannot be
    // had as text (a folder name that is not UTF-8, which Qt gives as no path): Add then refuses,
    // as a bare name would start whatever "Auralis2000" the PATH finds.
    explicit GnomeShortcuts(const QString& programPath);

    QString Unavailable() const override;
    QString Add(const QList<DesktopShortcut>& shortcuts) override;
    QList<Entry> Ours() const override;
    QList<Clash> Clashes(const QList<DesktopShortcut>& shortcuts) const override;
    QString Remove() override;

    // One text for every spelling of the same key in GNOME's accelerator text: the modifiers'
    // aliases (<Primary>, <Ctrl>, <Control>) and order, and the key name's letter case, do not
    // matter. Empty for no key ("", "disabled") or a text that is no accelerator. Pure.
    static QString SameKeyText(const QString& accelerator);

    // The command line an entry runs, quoted for the way GNOME runs it (desktop-entry field
    // codes, then shell words), so that no character of the path changes what runs; with no
    // path, the bare name, for the typist to read. Pure.
    static QString CommandLine(const QString& programPath, const QString& id);

private:
    QString programPath_;
};
