#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Settings, state, cache and the instance socket's folder of a test's own, inside home, each
// this user's alone (as the instance socket's folder must be), for this process and the
// programs it starts.
namespace PrivateHome {

inline void Use(const QTemporaryDir& home) {
    QVERIFY(home.isValid());
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home.filePath(QString::fromLatin1(name));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv(name, folder.toUtf8());
    }
}

} // namespace PrivateHome
