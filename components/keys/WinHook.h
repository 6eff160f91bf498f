#pragma once

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <memory>

// The keyboard hook: reports a set of keys while the typist works in any program: the transport
// keys by their Windows virtual-key codes, in every modifier state, and keys the typist chose, as
// Qt key combinations. On X11 the keys are grabbed on the root window, so the focused program
// never sees them; elsewhere (Wayland, offscreen) the keys are caught application-wide and work
// only while a window of this program is active. Lives on the GUI thread; the grabs end with the
// object, or with the X connection if the program dies.
class WinHook : public QObject {
    Q_OBJECT

public:
    explicit WinHook(QObject* parent = nullptr);
    ~WinHook() override;

    // Starts reporting exactly these keys (replacing any earlier set). Known codes are Pause (19)
    // and F1 to F24 (112 to 135); other codes are ignored. Keys that another program holds (in
    // any modifier state) are grabbed where they are free. Every key is also caught while a
    // window of this program has the keyboard, which includes an open menu or drop-down list
    // (they hold the whole keyboard, so the grabs see nothing then). What could not be set up is
    // reported through at most one Notice, sent before this returns; on the offscreen and minimal
    // platforms (tests) nothing is reported, nor on a Wayland session that the keys work only
    // while this program is active (the desktop's own keys are bound elsewhere).
    //
    // combinations are reported through CombinationDown. One without modifiers is reported in
    // every modifier state, like the key codes; one with modifiers (Shift, Ctrl, Alt, Meta = the
    // logo key) only with exactly those, whatever the state of Caps Lock, Num Lock and AltGr. A
    // state that two entries share goes to the one with modifiers. Combinations that CanCatch
    // refuses are ignored; those whose key is not on the keyboard are reported in the Notice.
    void SetKeys(const QList<qint32>& virtualKeys, const QList<QKeyCombination>& combinations = {});

    // While paused, no key is reported and every key reaches the focused program as usual (the
    // typist is choosing keys); resuming sets the same keys up again without a Notice.
    void SetPaused(bool paused);

    // The Qt key of a known virtual-key code.
    static QKeyCombination KeyOf(qint32 virtualKey);
    // Whether the combination can be reported while other programs have the focus: a key of the
    // key table (KeyTable: it has an X key symbol, and a name for the desktops), and no modifiers
    // other than Shift, Ctrl, Alt and Meta.
    static bool CanCatch(QKeyCombination combination);

Q_SIGNALS:
    // A reported key went down; auto-repeat sends it again, releases send nothing. A receiver
    // sets Consumed so the key goes no further (with grabs it never does anyway). Sent from the
    // event loop, never from within SetKeys; a receiver may delete the hook.
    void KeyDown(qint32& KeyCode, bool& Consumed);
    // A chosen combination went down; as KeyDown otherwise.
    void CombinationDown(QKeyCombination combination, bool& Consumed);
    // Something the typist should be told once: keys that another program holds or that the
    // keyboard lacks, or that the keys work only while this program is active (no X display),
    // with how to bind keys of the desktop to --command instead.
    void Notice(const QString& text);

private:
    struct Private;
    std::unique_ptr<Private> d_;
};
