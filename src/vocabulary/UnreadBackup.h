#pragma once

#include <QString>

// A vocabulary file whose reader had to skip something is copied aside before the
// next save rewrites it with only what was read, so nothing the user wrote is lost.
namespace UnreadBackup {

// Copies `path` to "<path>.unread" (or "<path>.unread-<UTC time>" when a different
// copy is already there); an identical copy already kept is enough. Failures are ignored.
void keep(const QString& path);

}  // namespace UnreadBackup
