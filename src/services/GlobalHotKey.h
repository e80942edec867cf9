#pragma once

#include "services/HotKeyCombo.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <optional>
#include <memory>

class HotKeyGrab;
class HotKeyGrabber;
struct HotKeyChord;

// One hot key registered with the desktop for the whole session. Registration
// happens at creation and is given back when the object goes; a refused
// combination gives no object and says why at once.
class GlobalHotKey {
    Q_DECLARE_TR_FUNCTIONS(GlobalHotKey)

public:
    enum class Refusal {
        unavailable,     // the desktop offers no global hot keys (Wayland without X11)
        taken,           // another program, or another of ours, holds the combination
        unsupportedKey,  // outside the key table, or the keyboard has no such key
    };

    // Every creation takes the next identifier, whether it succeeds or not.
    static std::unique_ptr<GlobalHotKey> make(const HotKeyCombo& combo, std::function<void()> action,
                                              Refusal* refusal = nullptr);
    static std::unique_ptr<GlobalHotKey> make(HotKeyGrabber& grabber, const HotKeyCombo& combo,
                                              std::function<void()> action, Refusal* refusal = nullptr);

    ~GlobalHotKey();
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    quint32 hotKeyID() const { return hotKeyID_; }
    const HotKeyCombo& combo() const { return combo_; }

    // Whether this session can have global hot keys at all.
    static bool isAvailable();
    // A combination of the key table as the desktop's keys name it; none for a key outside it.
    static std::optional<HotKeyChord> chord(const HotKeyCombo& combo);
    static QString refusalText(Refusal refusal);

private:
    GlobalHotKey(quint32 id, const HotKeyCombo& combo, std::function<void()> action);
    void handleEvent();

    quint32 hotKeyID_;
    HotKeyCombo combo_;
    std::function<void()> action_;
    std::unique_ptr<HotKeyGrab> grab_;
};
