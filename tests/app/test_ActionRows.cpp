#include "ActionMenus.h"
#include "ActionRows.h"
#include "ActionTable.h"
#include "FakeMediaPlayer.h"
#include "KeyChoices.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>

namespace {

QString ReadText(const char* path) {
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The names between the two marks of text, each written as pattern's first group.
QStringList NamesBetween(const QString& text, const QString& from, const QString& to,
                         const QString& pattern) {
    const qsizetype start = text.indexOf(from);
    const qsizetype end = text.indexOf(to, start);
    if (start < 0 || end < 0)
        return {};
    QStringList names;
    const QRegularExpression name(pattern);
    for (const QRegularExpressionMatch& match : name.globalMatch(text.mid(start, end - start)))
        names << match.captured(1).remove(QLatin1Char('\\'));
    return names;
}

// The commands of the manual page's --command: its .BR lines, bold words between quoted
// commas and "or".
QStringList ManualCommands() {
    QStringList names;
    bool inList = false;
    for (QString line : ReadText(AURALIS_MANUAL).split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("COMMAND is one of"))) {
            inList = true;
            continue;
        }
        if (!inList)
            continue;
        if (!line.startsWith(QStringLiteral(".BR ")))
            break;
        line.remove(0, 4).replace(QStringLiteral("\" or \""), QStringLiteral(" "));
        line.replace(QStringLiteral("\", \""), QStringLiteral(" ")).remove(QLatin1Char(','));
        for (const QString& name : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            names << QString(name).remove(QLatin1Char('\\'));
    }
    return names;
}

} // namespace

class TestActionRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An action added as one row, with nothing else written for it, is in the menus of the newer
    // actions (with the key chosen for it), in the key table (its slot and its setting) and in
    // the command list.
    void oneRowMakesAnAction() {
        std::vector<ActionRow> rows = ActionRows::All();
        rows.push_back({QStringLiteral("test-action"), "Te&st Action", false,
                        ActionMenu::Dictation, 7, false,
                        {{{u"Key Test Action", u"", u""}, 0, nullptr}}});

        FakeMediaPlayer player;
        ActionTable actions(player);
        QMenuBar bar;
        QAction* help = bar.addMenu(QStringLiteral("&Help"))->menuAction();
        new ActionMenus(
            rows, actions,
            [](const QString& id) {
                return id == QStringLiteral("test-action") ? QStringLiteral("Ctrl+Alt+T")
                                                           : QString();
            },
            bar, help);
        auto* dictation = bar.findChild<QMenu*>(QStringLiteral("mnuDictation"));
        QVERIFY(dictation);
        QAction* item = dictation->actions().constLast();
        QCOMPARE(item->data().toString(), QStringLiteral("test-action"));
        QCOMPARE(item->text(), QStringLiteral("Te&st Action\tCtrl+Alt+T"));
        QVERIFY(dictation->actions().at(dictation->actions().size() - 2)->isSeparator());
        QCOMPARE(bar.actions().constLast(), help);

        const QList<KeyChoices::Slot> slots = KeyChoices::SlotsOf(rows);
        QCOMPARE(slots.size(), KeyChoices::Slots().size() + 1);
        QCOMPARE(slots.constLast().action, QStringLiteral("test-action"));
        QCOMPARE(slots.constLast().caption, QStringLiteral("Test Action"));
        QCOMPARE(slots.constLast().setting->name, u"Key Test Action");

        QVERIFY(ActionRows::CommandList(rows).endsWith(QStringLiteral("  flag-note\n"
                                                                      "  test-action\n")));
    }

    // The README and the manual page name every command of the table, in its order.
    void documentsListEveryCommand() {
        const QStringList ids = ActionTable::Ids();
        QCOMPARE(NamesBetween(ReadText(AURALIS_README), QStringLiteral("desktop's own: NAME is"),
                              QStringLiteral("(`--help` lists them"),
                              QStringLiteral("`([a-z-]+)`")),
                 ids);
        QCOMPARE(ManualCommands(), ids);
    }

    // Captions in lists of actions leave the access-key mark out; "&&" is a plain "&".
    void captionsWithoutMarks_data() {
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QString>("plain");
        QTest::newRow("mark") << "Go to T&ime..."
                              << "Go to Time...";
        QTest::newRow("none") << "Rewind"
                              << "Rewind";
        QTest::newRow("escaped") << "Search && Replace"
                                 << "Search & Replace";
        QTest::newRow("last") << "Loop&"
                              << "Loop&";
    }
    void captionsWithoutMarks() {
        QFETCH(QString, marked);
        QFETCH(QString, plain);
        const QByteArray caption = marked.toUtf8();
        const ActionRow row{QStringLiteral("x"), caption.constData(), false, ActionMenu::None, 0,
                            false, {}};
        QCOMPARE(ActionRows::Caption(row), plain);
        QCOMPARE(ActionRows::MenuCaption(row), marked);
    }
};

QTEST_MAIN(TestActionRows)
#include "test_ActionRows.moc"
