#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The settings file and the state folder of a program test's own: Use() in initTestCase, for
// the whole test; Clear() in init, so that every test function starts with nothing stored.
// The configuration folder stays the environment's (not a named settings file), because the
// desktop's own settings (dconf) are read from it too.
class ProgramFolders {
public:
    void Use() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        qputenv("XDG_STATE_HOME", config_.filePath(QStringLiteral("state")).toUtf8());
    }
    void Clear() {
        QFile::remove(config_.filePath(QStringLiteral("Corvane Software.conf")));
        QDir(config_.filePath(QStringLiteral("state"))).removeRecursively();
    }

private:
    QTemporaryDir config_;
};
