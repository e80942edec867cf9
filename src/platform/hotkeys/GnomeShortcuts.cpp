/*
 * Edits GNOME's custom shortcuts, which GSettings holds in two parts: a list of paths under the
 * media-keys schema, and a name, command and binding at each path. replace() resets our old
 * entries, writes the new ones and then stores the list; ours() reads the same two parts back. A
 * path's prefix alone tells our entries from the user's. Both functions ask available() first,
 * because GLib ends the process when a schema to be opened is not installed. open() chooses
 * between the session's store and the keyfile set by useKeyfile().
 */
#include "platform/hotkeys/GnomeShortcuts.h"

#include <QStringList>

// GIO names a struct member "signals", which Qt takes for its keyword.
#pragma push_macro("signals")
#undef signals
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#pragma pop_macro("signals")

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr char mediaKeys[] = "org.gnome.settings-daemon.plugins.media-keys";
constexpr char customSchema[] = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr char listKey[] = "custom-keybindings";
const QString base = u"/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/"_s;
const QString ourPrefix = base + u"orlatch-"_s;

// Lets a unique_ptr drop the GObject reference at the end of a scope, on early returns too.
struct Unref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
using Settings = std::unique_ptr<GSettings, Unref>;

GSettingsBackend* backend = nullptr;  // none: the session's store
QByteArray keyfile;                   // the store to open for it, on first use

Settings open(const char* schema, const QString& path = {})
{
    // Made on the first open() after useKeyfile() and shared by the later ones. The root path "/"
    // puts every settings path within the keyfile.
    if (!keyfile.isEmpty() && !backend)
        backend = g_keyfile_settings_backend_new(keyfile.constData(), "/", nullptr);
    // Needed for the custom-keybinding schema, which has no fixed path of its own: each entry is
    // the same schema opened at another path. The bytes must live until the call below has read
    // them.
    const QByteArray at = path.toUtf8();
    if (backend)
        return Settings(path.isEmpty() ? g_settings_new_with_backend(schema, backend)
                                       : g_settings_new_with_backend_and_path(schema, backend, at.constData()));
    return Settings(path.isEmpty() ? g_settings_new(schema) : g_settings_new_with_path(schema, at.constData()));
}

bool schemaInstalled(const char* id)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return false;
    // TRUE searches the parent sources as well, so a schema installed for the whole system is
    // found behind a user's own folder. The schema returned is a reference to give back; the
    // default source is not.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, id, TRUE);
    if (!schema)
        return false;
    g_settings_schema_unref(schema);
    return true;
}

QStringList paths(GSettings* media)
{
    QStringList out;
    gchar** list = g_settings_get_strv(media, listKey);
    for (gchar** p = list; p && *p; ++p)
        out << QString::fromUtf8(*p);
    g_strfreev(list);
    return out;
}

void setPaths(GSettings* media, const QStringList& list)
{
    // The raw array only points into these byte arrays, so they must outlive the call that stores
    // the list.
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(list.size()));
    std::vector<const gchar*> raw;
    for (const QString& p : list) {
        bytes.push_back(p.toUtf8());
        raw.push_back(bytes.back().constData());
    }
    // GLib reads the array up to a null pointer; an empty list is that pointer alone.
    raw.push_back(nullptr);
    g_settings_set_strv(media, listKey, raw.data());
}

QString text(GSettings* s, const char* key)
{
    gchar* v = g_settings_get_string(s, key);
    const QString out = QString::fromUtf8(v);
    g_free(v);
    return out;
}

Settings entryAt(const QString& path) { return open(customSchema, path); }

}  // namespace

namespace GnomeShortcuts {

bool available() { return schemaInstalled(mediaKeys) && schemaInstalled(customSchema); }

std::vector<Entry> ours()
{
    std::vector<Entry> out;
    if (!available())
        return out;
    const Settings media = open(mediaKeys);
    for (const QString& path : paths(media.get())) {
        if (!path.startsWith(ourPrefix))
            continue;
        const Settings entry = entryAt(path);
        // From "…/custom-keybindings/orlatch-record/" this leaves "record/", and the chop below
        // makes it "record".
        QString id = path.mid(ourPrefix.size());
        id.chop(1);  // the trailing slash
        out.push_back({id, text(entry.get(), "name"), text(entry.get(), "command"), text(entry.get(), "binding")});
    }
    return out;
}

bool replace(const std::vector<Entry>& entries)
{
    if (!available())
        return false;
    const Settings media = open(mediaKeys);
    QStringList list = paths(media.get());
    // Ours that go: their keys back to GNOME's defaults, so nothing of them stays in the store.
    for (const QString& path : std::as_const(list)) {
        if (!path.startsWith(ourPrefix))
            continue;
        const Settings entry = entryAt(path);
        for (const char* key : {"name", "command", "binding"})
            g_settings_reset(entry.get(), key);
    }
    list.removeIf([](const QString& p) { return p.startsWith(ourPrefix); });
    // An id that was there before gets the same path again, so the values just reset are filled
    // anew. With no entries given, only the removal above takes effect.
    for (const Entry& e : entries) {
        const QString path = ourPrefix + e.id + u'/';
        const Settings entry = entryAt(path);
        g_settings_set_string(entry.get(), "name", e.name.toUtf8().constData());
        g_settings_set_string(entry.get(), "command", e.command.toUtf8().constData());
        g_settings_set_string(entry.get(), "binding", e.binding.toUtf8().constData());
        list << path;
    }
    // Stored after the entries it names are filled in. The user's paths keep their order and ours
    // follow in the order given.
    setPaths(media.get(), list);
    return true;
}

void flush() { g_settings_sync(); }

void useKeyfile(const QString& path)
{
    // Dropping the old backend makes the next open() build one for the new path. An empty path
    // leads back to the session's store.
    if (backend)
        g_object_unref(backend);
    backend = nullptr;
    keyfile = path.toUtf8();
}

QString binding(const HotKeyChord& chord)
{
    // Control, Super and the key "R" give "<Control><Super>r". Only one-character keys are
    // lowercased, and "Space" is turned into its keysym name.
    QString out;
    if (chord.control)
        out += u"<Control>"_s;
    if (chord.alt)
        out += u"<Alt>"_s;
    if (chord.shift)
        out += u"<Shift>"_s;
    if (chord.super)
        out += u"<Super>"_s;
    out += chord.key.size() == 1 ? chord.key.toLower() : chord.key == u"Space"_s ? u"space"_s : chord.key;
    return out;
}

QString commandLine(const QString& program, const QStringList& arguments)
{
    // The word it's becomes 'it'\''s'. An empty argument becomes '' and so still counts as a word.
    QStringList parts;
    for (const QString& word : QStringList{program} + arguments) {
        // Single quotes hold everything but a single quote, which is closed, escaped and reopened.
        QString quoted = word;
        quoted.replace(u"'"_s, u"'\\''"_s);
        parts << u'\'' + quoted + u'\'';
    }
    return parts.join(u' ');
}

}  // namespace GnomeShortcuts
