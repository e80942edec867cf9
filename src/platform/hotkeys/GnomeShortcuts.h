#pragma once

#include "platform/hotkeys/HotKeyGrabber.h"

#include <QString>

#include <optional>
#include <vector>

// GNOME's custom keyboard shortcuts (Settings › Keyboard › Custom Shortcuts,
// org.gnome.settings-daemon.plugins.media-keys "custom-keybindings"): the way to
// keys for the whole session on GNOME's Wayland, whose portal offers no global
// shortcuts. GNOME runs each entry's command on its key. Ours live under paths
// of their own ("…/custom-keybindings/orlatch-<id>/"); the user's entries are
// kept as they are. Read and written through GSettings (dconf, or whatever
// GSETTINGS_BACKEND names); writes go out on the event loop.
namespace GnomeShortcuts {

struct Entry {
    QString id;       // ours: "record", "mark", "pause"
    QString name;     // what GNOME's settings list shows
    QString command;  // a command line as GNOME parses it (shell quoting, no shell)
    QString binding;  // GNOME's accelerator: "<Control><Alt><Super>r"
    bool operator==(const Entry&) const = default;
};

// GNOME's schema is installed here (settings written without it would be lost).
bool available();
// Our entries now, in GNOME's list order.
std::vector<Entry> ours();
// Puts these in place of ours (none: ours go); false when GNOME's schema is missing.
bool replace(const std::vector<Entry>& entries);
// Waits for the writes to reach the store (the tests read it from other processes).
void flush();
// From now on GNOME's settings in this keyfile (GSettings' own keyfile format) rather than the
// session's store: a test's private home, which GLib's cached folders may not follow.
void useKeyfile(const QString& path);

// A chord as GNOME writes an accelerator.
QString binding(const HotKeyChord& chord);
// A command line that runs `program` with `arguments`, each quoted for GNOME's parser.
QString commandLine(const QString& program, const QStringList& arguments);

}  // namespace GnomeShortcuts
