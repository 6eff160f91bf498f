#include "ShortcutText.h"

#include <QTest>

// The same key in the portal's trigger text and GNOME's accelerator text.
class TestShortcutText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void converts_data();
    void converts();
};

void TestShortcutText::converts_data() {
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<QString>("portal");
    QTest::addColumn<QString>("gnome");

    QTest::newRow("function key") << QKeyCombination(Qt::Key_F10) << "F10" << "F10";
    QTest::newRow("last function key") << QKeyCombination(Qt::Key_F35) << "F35" << "F35";
    QTest::newRow("pause") << QKeyCombination(Qt::Key_Pause) << "Pause" << "Pause";
    QTest::newRow("control alt space")
        << QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space)
        << "CTRL+ALT+space" << "<Control><Alt>space";
    QTest::newRow("every modifier, in a fixed order")
        << QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier |
                               Qt::ControlModifier,
                           Qt::Key_P)
        << "CTRL+ALT+SHIFT+LOGO+p" << "<Control><Alt><Shift><Super>p";
    QTest::newRow("letter in lower case") << QKeyCombination(Qt::ShiftModifier, Qt::Key_R)
                                          << "SHIFT+r" << "<Shift>r";
    QTest::newRow("digit") << QKeyCombination(Qt::ControlModifier, Qt::Key_5) << "CTRL+5"
                           << "<Control>5";
    QTest::newRow("keypad digit") << QKeyCombination(Qt::KeypadModifier, Qt::Key_5) << "KP_5"
                                  << "KP_5";
    QTest::newRow("keypad plus") << QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus) << "KP_Add"
                                 << "KP_Add";
    QTest::newRow("plus sign") << QKeyCombination(Qt::ControlModifier, Qt::Key_Plus)
                               << "CTRL+plus" << "<Control>plus";
    QTest::newRow("page down") << QKeyCombination(Qt::AltModifier, Qt::Key_PageDown)
                               << "ALT+Page_Down" << "<Alt>Page_Down";
    QTest::newRow("media key") << QKeyCombination(Qt::Key_MediaTogglePlayPause)
                               << "XF86AudioPlay" << "XF86AudioPlay";
    QTest::newRow("no key") << QKeyCombination() << "" << "";
    QTest::newRow("modifier alone") << QKeyCombination(Qt::ControlModifier, Qt::Key_Control)
                                    << "" << "";
    QTest::newRow("key without a name") << QKeyCombination(Qt::ControlModifier, Qt::Key_Eacute)
                                        << "" << "";
}

void TestShortcutText::converts() {
    QFETCH(QKeyCombination, keys);
    QFETCH(QString, portal);
    QFETCH(QString, gnome);

    QCOMPARE(ShortcutText::PortalTrigger(keys), portal);
    QCOMPARE(ShortcutText::GnomeAccelerator(keys), gnome);
}

QTEST_GUILESS_MAIN(TestShortcutText)
#include "test_ShortcutText.moc"
