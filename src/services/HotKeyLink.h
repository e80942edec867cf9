#pragma once

#include <QString>

#include <optional>

// The app's own link for a hot key's action, "orlatch://hotkey/<role>?key=<key>",
// which a key of the desktop's own (GNOME's custom shortcuts) runs Orlatch with:
// a later start hands it to the running app. Its key is this installation's, kept
// in the settings and made on first use, so a web page's link to Orlatch cannot
// start or stop a recording.
namespace HotKeyLink {

QString url(const QString& role);
// The role ("record", "mark", "pause") a link names when its key is this installation's.
std::optional<QString> role(const QString& link);

}  // namespace HotKeyLink
