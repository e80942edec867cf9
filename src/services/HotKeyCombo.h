#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <Qt>

#include <optional>

// A global hot key as the settings keep it: the key's virtual key code of the
// ANSI layout, and modifier bits. Command is the Super key here, option is Alt.
struct HotKeyCombo {
    static constexpr quint32 command = 0x100;
    static constexpr quint32 shift = 0x200;
    static constexpr quint32 option = 0x800;
    static constexpr quint32 control = 0x1000;

    quint32 keyCode = 0;
    quint32 modifiers = 0;

    bool operator==(const HotKeyCombo&) const = default;

    static const HotKeyCombo defaultRecord;  // Ctrl+Alt+Super+R
    static const HotKeyCombo defaultMark;    // Ctrl+Alt+Super+M
    static const HotKeyCombo defaultPause;   // Ctrl+Alt+Super+P

    // The 49 keys that may become a hot key: letters, digits, Space, F1–F12.
    static const QMap<quint32, QString>& keyNames();

    // As the desktop writes it (KeyText::chord): "Ctrl+Alt+Super+R"; "#<code>" for a key outside the table.
    QString displayText() const;

    // A key press of the shortcut recorder, or none when it may not be a hot key:
    // Control or Alt must be held, and the key must be in the table.
    static std::optional<HotKeyCombo> fromKeyPress(int qtKey, Qt::KeyboardModifiers modifiers);

    // Stored form: {"keyCode": …, "modifiers": …}, both unsigned 32-bit; further keys are ignored.
    QJsonValue toJson() const;
    static std::optional<HotKeyCombo> fromJson(const QJsonValue& value);

    // The combination under a settings key, or the fallback when it is missing or does not decode.
    static HotKeyCombo stored(const QString& key, const HotKeyCombo& fallback);
    void store(const QString& key) const;
};
