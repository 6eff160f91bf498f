/*
 * Checks the two lookups of KeyTable, KeysymOf and NameOf. The first test pins exact X keysyms and
 * names for chosen keys. The second goes through the whole Qt::Key enum and asks only that both
 * lookups agree on which keys they know, so a key added to one of them alone is caught.
 */
#include "KeyTable.h"

#include <QMetaEnum>
#include <QTest>

// What the hook grabs for a key and what the desktops are told it is called.
class TestKeyTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keysymAndName_data() {
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<quint32>("keysym"); // 0 = none
        QTest::addColumn<QString>("name");

        QTest::newRow("function key") << QKeyCombination(Qt::Key_F10) << 0xffc7u << "F10";
        QTest::newRow("last function key") << QKeyCombination(Qt::Key_F35) << 0xffe0u << "F35";
        QTest::newRow("pause") << QKeyCombination(Qt::Key_Pause) << 0xff13u << "Pause";
        // The Ctrl modifier changes neither result. Qt::Key_A is 0x41, the capital's code, and
        // serves as the keysym, while the name is that of the small letter.
        QTest::newRow("letter: the capital's keysym, the small letter's name")
            << QKeyCombination(Qt::ControlModifier, Qt::Key_A) << 0x41u << "a";
        QTest::newRow("Latin-1 letter with an accent")
            << QKeyCombination(Qt::ControlModifier, Qt::Key_Eacute) << 0xc9u << "eacute";
        QTest::newRow("Latin-1 sign")
            << QKeyCombination(Qt::AltModifier, Qt::Key_multiply) << 0xd7u << "multiply";
        QTest::newRow("media play/pause")
            << QKeyCombination(Qt::Key_MediaTogglePlayPause) << 0x1008ff14u << "XF86AudioPlay";
        // Play and play/pause share one keysym, so the two cannot be told apart by it.
        QTest::newRow("media play")
            << QKeyCombination(Qt::Key_MediaPlay) << 0x1008ff14u << "XF86AudioPlay";
        QTest::newRow("keypad digit")
            << QKeyCombination(Qt::KeypadModifier, Qt::Key_5) << 0xffb5u << "KP_5";
        QTest::newRow("keypad plus")
            << QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus) << 0xffabu << "KP_Add";
        // The keypad modifier makes no difference here: the result is the keysym and name of the
        // ordinary Home key.
        QTest::newRow("keypad key without a keypad keysym")
            << QKeyCombination(Qt::KeypadModifier, Qt::Key_Home) << 0xff50u << "Home";
        QTest::newRow("enter is the keypad's")
            << QKeyCombination(Qt::Key_Enter) << 0xff8du << "KP_Enter";
        QTest::newRow("no key") << QKeyCombination() << 0u << "";
        QTest::newRow("modifier alone")
            << QKeyCombination(Qt::ControlModifier, Qt::Key_Control) << 0u << "";
        QTest::newRow("key outside the table") << QKeyCombination(Qt::Key_Launch0) << 0u << "";
    }
    void keysymAndName() {
        QFETCH(QKeyCombination, keys);
        QFETCH(quint32, keysym);
        QFETCH(QString, name);

        // 0 is X's NoSymbol, so it can mean "none" without clashing with a real keysym.
        QCOMPARE(KeyTable::KeysymOf(keys).value_or(0), keysym);
        QCOMPARE(KeyTable::NameOf(keys), name);
    }

    // Every Qt key, plain and on the keypad: a keysym exactly where there is a name, and the
    // name a real one (XKB spells a keysym it has no name for as a number).
    void everyKeysymHasAName() {
        const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
        // Failures are collected and shown together, so one run names every key that is wrong.
        QStringList wrong;
        for (int index = 0; index < keys.keyCount(); ++index)
            for (Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::KeypadModifier}) {
                const QKeyCombination combination(modifier, Qt::Key(keys.value(index)));
                const QString name = KeyTable::NameOf(combination);
                // The two sides are equal in just the two bad cases: a keysym with an empty name,
                // or no keysym but a name.
                if (KeyTable::KeysymOf(combination).has_value() == name.isEmpty() ||
                    name.startsWith(QStringLiteral("0x")))
                    wrong << QString::fromLatin1(keys.key(index)) + QLatin1Char('=') + name;
            }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }
};

QTEST_GUILESS_MAIN(TestKeyTable)
#include "test_KeyTable.moc"
