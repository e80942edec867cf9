/*
 * Keeps the app's hot keys as entries among GNOME's custom shortcuts. The constructor finds out
 * whether entries exist already, toggle() adds or removes them, and a key change in the model
 * rewrites them while they are there. Both adding and rewriting go through write(), which always
 * hands over the full set.
 */
#include "ui/settings/GnomeKeysSection.h"

#include "app/model/AppModel.h"
#include "platform/hotkeys/GnomeShortcuts.h"
#include "platform/windows/WindowList.h"
#include "services/GlobalHotKey.h"
#include "services/HotKeyLink.h"
#include "ui/settings/ShortcutRecorder.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

GnomeKeysSection::GnomeKeysSection(AppModel& model, bool offered, QObject* parent)
    : QObject(parent), model_(model), offered_(offered)
{
    // Where the section is not offered, GNOME's list is never read and no signal is connected;
    // add() and remove() return early too.
    if (!offered_)
        return;
    // The state comes from the entries found in GNOME, not from a stored setting, so it also holds
    // after a restart.
    added_ = !GnomeShortcuts::ours().empty();
    if (added_)
        message_ = tr("GNOME 的自定义快捷键里有 Orlatch 的键：%1。").arg(keysText());
    // A key changed here is changed in GNOME's list too.
    connect(&model_, &AppModel::hotKeysChanged, this, [this] {
        if (added_)
            write();
    });
}

bool GnomeKeysSection::offeredHere(const AppModel& model)
{
    // The desktop variable is a colon-separated list: ubuntu:GNOME splits into ubuntu and GNOME
    // and matches, whatever the case.
    return WindowList::isWaylandSession() && !model.usesDesktopShortcuts()
           && qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':').contains(u"GNOME"_s, Qt::CaseInsensitive)
           && GnomeShortcuts::available();
}

QString GnomeKeysSection::actionLabel() const
{
    return added_ ? tr("从 GNOME 快捷键里删掉") : tr("加到 GNOME 快捷键");
}

QString GnomeKeysSection::keysText() const
{
    QStringList parts;
    for (const auto role : AppModel::hotKeyRoles)
        parts << AppModel::hotKeyDescription(role) + u' ' + ShortcutRecorder::comboText(model_.hotKey(role));
    return parts.join(tr("，"));
}

void GnomeKeysSection::toggle()
{
    if (added_)
        remove();
    else
        add();
}

void GnomeKeysSection::write()
{
    std::vector<GnomeShortcuts::Entry> entries;
    const QString program = QCoreApplication::applicationFilePath();
    for (const auto role : AppModel::hotKeyRoles) {
        // A role whose key yields no chord gets no entry, so the list may hold fewer entries than
        // there are roles.
        const auto chord = GlobalHotKey::chord(model_.hotKey(role));
        if (!chord)
            continue;
        const QString name = AppModel::hotKeyRoleName(role);
        entries.push_back({name, u"Orlatch: "_s + AppModel::hotKeyDescription(role),
                           GnomeShortcuts::commandLine(program, {HotKeyLink::url(name)}),
                           GnomeShortcuts::binding(*chord)});
    }
    GnomeShortcuts::replace(entries);
}

void GnomeKeysSection::add()
{
    if (!offered_)
        return;
    write();
    added_ = true;
    message_ = tr("已加到 GNOME 设置 › 键盘 › 自定义快捷键：%1。在那里也能改或删。").arg(keysText());
    emit changed();
}

void GnomeKeysSection::remove()
{
    if (!offered_)
        return;
    // An empty set takes out the app's entries through the same call that writes them.
    GnomeShortcuts::replace({});
    added_ = false;
    message_ = tr("已从 GNOME 的自定义快捷键里删掉 Orlatch 的键。");
    emit changed();
}
