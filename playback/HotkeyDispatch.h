#pragma once

#include <QString>

// The transport keys, by their Windows virtual-key codes (VirtualKeys, the program's key
// identifiers), onto the actions they run.
namespace HotkeyDispatch {

// The id of the action (ActionTable) bound to the key; empty for a key outside the table.
QString ActionFor(qint32 virtualKey);

} // namespace HotkeyDispatch
