#include "DesktopShortcut.h"

#include "ActionTable.h"

#include <QCoreApplication>

namespace {

// The captions of the program's menus, so the desktop names each action as the program does.
QString Caption(const char* text) {
    return QCoreApplication::translate("DesktopShortcut", text);
}

} // namespace

QList<DesktopShortcut> DesktopShortcut::Defaults() {
    return {
        {ActionTable::PlayPause, Caption("Play/Pause"), Qt::Key_Pause},
        {ActionTable::Rewind, Caption("Rewind"), Qt::Key_F10},
        {ActionTable::FastForward, Caption("Fast Forward"), Qt::Key_F11},
        {ActionTable::Beginning, Caption("Go to Beginning"), Qt::Key_F9},
        {ActionTable::End, Caption("Go to End"), Qt::Key_F12},
        {ActionTable::Faster, Caption("Increase Playrate"), {}},
        {ActionTable::Slower, Caption("Decrease Playrate"), {}},
        {ActionTable::CopyTimestamp, Caption("Copy Timestamp"), {}},
        {ActionTable::GotoTimestamp, Caption("Go to Timestamp"), {}},
    };
}
