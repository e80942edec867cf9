// GNOME's custom shortcuts written and taken out through GSettings, into a keyfile
// store in a private home (no GNOME running), and read back with GNOME's own
// gsettings tool.

#include "platform/hotkeys/GnomeShortcuts.h"

#include "support/Need.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString mediaKeys = u"org.gnome.settings-daemon.plugins.media-keys"_s;
const QString base = u"/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/"_s;

QString gsettings(const QStringList& arguments)
{
    QProcess p;
    p.start(u"gsettings"_s, arguments);
    EXPECT_TRUE(p.waitForFinished(20'000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString entryValue(const QString& path, const QString& key)
{
    return gsettings({u"get"_s, mediaKeys + u".custom-keybinding:"_s + path, key});
}

TEST(GnomeShortcuts, OursAreWrittenBesideTheUsersAndTakenOutAlone)
{
    TempHome home;
    // GNOME's tool reads the home's keyfile; ours is told its place (GLib may have cached another home).
    const ScopedEnv backend("GSETTINGS_BACKEND", "keyfile");
    GnomeShortcuts::useKeyfile(home.path(u".config/glib-2.0/settings/keyfile"_s));
    ORLATCH_NEED(GnomeShortcuts::available() && !QStandardPaths::findExecutable(u"gsettings"_s).isEmpty(),
                 "GNOME's media-keys schema (gnome-settings-daemon-common) and gsettings (libglib2.0-bin)");
    // The user's own entry, made with GNOME's tool.
    const QString theirs = base + u"custom0/"_s;
    gsettings({u"set"_s, mediaKeys, u"custom-keybindings"_s, u"['"_s + theirs + u"']"_s});
    gsettings({u"set"_s, mediaKeys + u".custom-keybinding:"_s + theirs, u"name"_s, u"Terminal"_s});

    const HotKeyChord record{u"R"_s, true, true, false, true};
    const HotKeyChord mark{u"F9"_s, false, true, true, false};
    const std::vector<GnomeShortcuts::Entry> ours{
        {u"record"_s, u"Orlatch: 开始或停止录制"_s,
         GnomeShortcuts::commandLine(u"/opt/Orlatch's/orlatch"_s, {u"orlatch://hotkey/record?key=ab"_s}),
         GnomeShortcuts::binding(record)},
        {u"mark"_s, u"Orlatch: 标记"_s, GnomeShortcuts::commandLine(u"orlatch"_s, {u"orlatch://hotkey/mark?key=ab"_s}),
         GnomeShortcuts::binding(mark)},
    };
    EXPECT_EQ(ours[0].binding, u"<Control><Alt><Super>r"_s);
    EXPECT_EQ(ours[1].binding, u"<Alt><Shift>F9"_s);
    EXPECT_EQ(ours[0].command, uR"('/opt/Orlatch'\''s/orlatch' 'orlatch://hotkey/record?key=ab')"_s);
    ASSERT_TRUE(GnomeShortcuts::replace(ours));
    GnomeShortcuts::flush();

    EXPECT_EQ(gsettings({u"get"_s, mediaKeys, u"custom-keybindings"_s}),
              u"['"_s + theirs + u"', '"_s + base + u"orlatch-record/', '"_s + base + u"orlatch-mark/']"_s);
    EXPECT_EQ(entryValue(base + u"orlatch-record/"_s, u"binding"_s), u"'<Control><Alt><Super>r'"_s);
    EXPECT_EQ(entryValue(base + u"orlatch-record/"_s, u"command"_s),
              uR"("'/opt/Orlatch'\\''s/orlatch' 'orlatch://hotkey/record?key=ab'")"_s);
    EXPECT_EQ(entryValue(base + u"orlatch-mark/"_s, u"name"_s), u"'Orlatch: 标记'"_s);
    EXPECT_EQ(GnomeShortcuts::ours(), ours);

    // Written again with one key changed: still one entry each.
    std::vector<GnomeShortcuts::Entry> changed = ours;
    changed[1].binding = u"<Control><Alt>m"_s;
    ASSERT_TRUE(GnomeShortcuts::replace(changed));
    GnomeShortcuts::flush();
    EXPECT_EQ(entryValue(base + u"orlatch-mark/"_s, u"binding"_s), u"'<Control><Alt>m'"_s);
    EXPECT_EQ(GnomeShortcuts::ours().size(), 2u);

    // Taken out: the user's entry stays, ours leave nothing behind.
    ASSERT_TRUE(GnomeShortcuts::replace({}));
    GnomeShortcuts::flush();
    EXPECT_EQ(gsettings({u"get"_s, mediaKeys, u"custom-keybindings"_s}), u"['"_s + theirs + u"']"_s);
    EXPECT_EQ(entryValue(theirs, u"name"_s), u"'Terminal'"_s);
    EXPECT_EQ(entryValue(base + u"orlatch-record/"_s, u"command"_s), u"''"_s);
    EXPECT_TRUE(GnomeShortcuts::ours().empty());
}

}  // namespace
