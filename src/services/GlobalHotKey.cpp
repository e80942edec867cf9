/*
 * Turns a key combination into a live desktop hot key that runs an action. make() translates the
 * combination with chord(), builds the object and asks the grabber for the keys; a press then goes
 * through the grab's callback to handleEvent() and on to the action. A refused combination ends in
 * a null result, with the reason written only if the caller passed a place for it. The object owns
 * its grab, so destroying it also drops the grab.
 */
#include "services/GlobalHotKey.h"

#include "platform/hotkeys/HotKeyGrabber.h"

namespace {

quint32 nextHotKeyID = 1;  // main thread only

}  // namespace

GlobalHotKey::GlobalHotKey(quint32 id, const HotKeyCombo& combo, std::function<void()> action)
    : hotKeyID_(id), combo_(combo), action_(std::move(action))
{
}

// Defined here rather than in the header, where HotKeyGrab is only declared: the unique_ptr needs
// the full type to delete it.
GlobalHotKey::~GlobalHotKey() = default;

std::unique_ptr<GlobalHotKey> GlobalHotKey::make(const HotKeyCombo& combo, std::function<void()> action,
                                                 Refusal* refusal)
{
    return make(HotKeyGrabber::shared(), combo, std::move(action), refusal);
}

std::optional<HotKeyChord> GlobalHotKey::chord(const HotKeyCombo& combo)
{
    const auto name = HotKeyCombo::keyNames().constFind(combo.keyCode);
    if (name == HotKeyCombo::keyNames().constEnd())
        return std::nullopt;
    return HotKeyChord{*name, bool(combo.modifiers & HotKeyCombo::control), bool(combo.modifiers & HotKeyCombo::option),
                       bool(combo.modifiers & HotKeyCombo::shift), bool(combo.modifiers & HotKeyCombo::command)};
}

std::unique_ptr<GlobalHotKey> GlobalHotKey::make(HotKeyGrabber& grabber, const HotKeyCombo& combo,
                                                 std::function<void()> action, Refusal* refusal)
{
    const quint32 id = nextHotKeyID++;
    const std::optional<HotKeyChord> keys = chord(combo);
    if (!keys) {
        // Where the desktop has no hot keys at all, that is the reason given, since choosing
        // another key would not help.
        if (refusal)
            *refusal = grabber.isAvailable() ? Refusal::unsupportedKey : Refusal::unavailable;
        return nullptr;
    }
    std::unique_ptr<GlobalHotKey> key(new GlobalHotKey(id, combo, std::move(action)));
    try {
        // The callback can hold a plain pointer because the object stays at one heap address
        // however its unique_ptr is moved, and the grab belongs to that same object.
        GlobalHotKey* self = key.get();
        key->grab_ = grabber.grab(*keys, [self] { self->handleEvent(); });
    } catch (const HotKeyGrabError& e) {
        if (refusal) {
            switch (e.kind()) {
            case HotKeyGrabError::Kind::unavailable: *refusal = Refusal::unavailable; break;
            case HotKeyGrabError::Kind::taken: *refusal = Refusal::taken; break;
            case HotKeyGrabError::Kind::unknownKey: *refusal = Refusal::unsupportedKey; break;
            }
        }
        return nullptr;
    }
    return key;
}

void GlobalHotKey::handleEvent()
{
    // Calling an empty std::function would throw, so a key made without an action does nothing.
    if (action_)
        action_();
}

bool GlobalHotKey::isAvailable() { return HotKeyGrabber::shared().isAvailable(); }

QString GlobalHotKey::refusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::unavailable: return tr("这个桌面不支持全局快捷键：需要 X11 会话（Wayland 下不能用）。");
    case Refusal::taken: return tr("这个快捷键已经被别的程序占用了，换一个试试。");
    case Refusal::unsupportedKey: return tr("这个键不能用作快捷键。");
    }
    return {};
}
