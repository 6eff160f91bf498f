/*
 * Holds key combinations against the two desktop texts ShortcutText makes of them, and those texts
 * against what KeyChoices lets a typist choose. The sample rows are compared with exact strings.
 * The other tests start from the choice: a combination for which KeyChoices::Refusal returns an
 * empty string must also have a keysym and both texts, and Missing() puts whatever is lacking into
 * one string. The last test does this for the whole Qt::Key enum and gathers the failures before
 * it reports them.
 */
#include "KeyChoices.h"
#include "KeyTable.h"
#include "ShortcutText.h"

#include <QMetaEnum>
#include <QTest>

// The same key in the portal's trigger text and GNOME's accelerator text.
class TestShortcutText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs slots by name: one ending in _data fills the table for the slot without the
    // suffix, which then runs once a row.
    void converts_data();
    void converts();
    void chosenKeyReachesTheDesktop_data();
    void chosenKeyReachesTheDesktop();
    void everyChosenKeyReachesTheDesktop();
};

namespace {

// What a key the typist may choose lacks: the keysym the hook grabs, or the texts the desktops
// are given; empty when it has all.
QString Missing(QKeyCombination keys) {
    // Gathered rather than returned at the first gap, so a failure names them together, as in
    // "portal trigger, GNOME accelerator".
    QStringList missing;
    if (!KeyTable::KeysymOf(keys))
        missing << QStringLiteral("keysym");
    if (ShortcutText::PortalTrigger(keys).isEmpty())
        missing << QStringLiteral("portal trigger");
    if (ShortcutText::GnomeAccelerator(keys).isEmpty())
        missing << QStringLiteral("GNOME accelerator");
    return missing.join(QStringLiteral(", "));
}

} // namespace

void TestShortcutText::converts_data() {
    // The names must match those fetched in converts(), and each row streams its values in this
    // order.
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<QString>("portal");
    QTest::addColumn<QString>("gnome");

    QTest::newRow("function key") << QKeyCombination(Qt::Key_F10) << "F10"
                                  << "F10";
    QTest::newRow("last function key") << QKeyCombination(Qt::Key_F35) << "F35"
                                       << "F35";
    QTest::newRow("pause") << QKeyCombination(Qt::Key_Pause) << "Pause"
                           << "Pause";
    QTest::newRow("control alt space")
        << QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space) << "CTRL+ALT+space"
        << "<Control><Alt>space";
    // Flags keep no order, so the order in the texts comes from the converter, not from the order
    // written here.
    QTest::newRow("every modifier, in a fixed order")
        << QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier |
                               Qt::ControlModifier,
                           Qt::Key_P)
        << "CTRL+ALT+SHIFT+LOGO+p"
        << "<Control><Alt><Shift><Super>p";
    // Qt names the letter key R whether or not Shift is held; Shift shows only as a modifier.
    QTest::newRow("letter in lower case")
        << QKeyCombination(Qt::ShiftModifier, Qt::Key_R) << "SHIFT+r"
        << "<Shift>r";
    QTest::newRow("digit") << QKeyCombination(Qt::ControlModifier, Qt::Key_5) << "CTRL+5"
                           << "<Control>5";
    // The keypad flag is not written as a modifier: it turns the key's name from 5 into KP_5.
    QTest::newRow("keypad digit") << QKeyCombination(Qt::KeypadModifier, Qt::Key_5) << "KP_5"
                                  << "KP_5";
    QTest::newRow("keypad plus") << QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus) << "KP_Add"
                                 << "KP_Add";
    // "+" already separates the parts of the portal text, so the key is spelled out.
    QTest::newRow("plus sign") << QKeyCombination(Qt::ControlModifier, Qt::Key_Plus) << "CTRL+plus"
                               << "<Control>plus";
    QTest::newRow("page down") << QKeyCombination(Qt::AltModifier, Qt::Key_PageDown)
                               << "ALT+Page_Down"
                               << "<Alt>Page_Down";
    QTest::newRow("media key") << QKeyCombination(Qt::Key_MediaTogglePlayPause) << "XF86AudioPlay"
                               << "XF86AudioPlay";
    QTest::newRow("no key") << QKeyCombination() << ""
                            << "";
    // The whole text is empty, with no "CTRL+" left over from the modifier.
    QTest::newRow("modifier alone") << QKeyCombination(Qt::ControlModifier, Qt::Key_Control) << ""
                                    << "";
    QTest::newRow("Latin-1 letter with an accent")
        << QKeyCombination(Qt::ControlModifier, Qt::Key_Eacute) << "CTRL+eacute"
        << "<Control>eacute";
    QTest::newRow("key outside the key table")
        << QKeyCombination(Qt::ControlModifier, Qt::Key_Launch0) << ""
        << "";
}

void TestShortcutText::converts() {
    QFETCH(QKeyCombination, keys);
    QFETCH(QString, portal);
    QFETCH(QString, gnome);

    QCOMPARE(ShortcutText::PortalTrigger(keys), portal);
    QCOMPARE(ShortcutText::GnomeAccelerator(keys), gnome);
}

// Keys the typist's key table takes, by name, with the keysym and desktop texts they need.
void TestShortcutText::chosenKeyReachesTheDesktop_data() {
    QTest::addColumn<QKeyCombination>("keys");

    QTest::newRow("media play/pause") << QKeyCombination(Qt::Key_MediaTogglePlayPause);
    QTest::newRow("Latin-1 letter with an accent")
        << QKeyCombination(Qt::ControlModifier, Qt::Key_Eacute);
    QTest::newRow("function key") << QKeyCombination(Qt::Key_F8);
    QTest::newRow("with modifiers")
        << QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space);
}

void TestShortcutText::chosenKeyReachesTheDesktop() {
    QFETCH(QKeyCombination, keys);

    // Must hold first: a refused key would prove nothing about what the accepted ones have.
    QCOMPARE(KeyChoices::Refusal(keys, 0, {}), QString());
    QCOMPARE(Missing(keys), QString());
}

// Every Qt key in every state of the modifiers: whatever the key table takes, the hook can grab
// and the desktops can be given.
void TestShortcutText::everyChosenKeyReachesTheDesktop() {
    const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
    const QList<Qt::KeyboardModifier> named{Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
                                            Qt::MetaModifier, Qt::KeypadModifier};
    QStringList wrong;
    int accepted = 0;
    // The enum has names that share a value, so a key may be tried more than once.
    for (int index = 0; index < keys.keyCount(); ++index) {
        const auto key = Qt::Key(keys.value(index));
        // "No key", which every slot may have.
        if (key == Qt::Key_unknown)
            continue;
        // Each number from 0 to 31 is one set of the five modifiers: 5 is binary 101, which sets
        // bits 0 and 2, Shift and Alt.
        for (int set = 0; set < 1 << named.size(); ++set) {
            Qt::KeyboardModifiers modifiers;
            for (int bit = 0; bit < named.size(); ++bit)
                modifiers.setFlag(named[bit], set & (1 << bit));
            const QKeyCombination combination(modifiers, key);
            if (!KeyChoices::Refusal(combination, 0, {}).isEmpty())
                continue;
            ++accepted;
            if (const QString missing = Missing(combination); !missing.isEmpty())
                wrong << KeyChoices::Text(combination) + QStringLiteral(": ") + missing;
        }
    }
    // Without this, a key table that refused everything would pass with nothing checked.
    QVERIFY(accepted > 0);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestShortcutText)
#include "test_ShortcutText.moc"
