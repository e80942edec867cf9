#pragma once

#include <QString>

#include <optional>

// A folder for temporary copies of recordings that only this user can enter:
// "orlatch" in $XDG_RUNTIME_DIR when that is set, else "orlatch" in the user's
// cache folder ($XDG_CACHE_HOME, ~/.cache), never a name in the shared temporary
// folder that another user could take first. Made on first use; a folder under
// that name that is not this user's own, or that others may enter, is refused
// (FileError) rather than used.
namespace PrivateTemp {

QString folder();

// $XDG_RUNTIME_DIR when it is set and exists: a folder of this user's alone,
// kept by the system for the session.
std::optional<QString> runtimeFolder();

}  // namespace PrivateTemp
