#pragma once

#include <QString>

#include <array>
#include <optional>

// Whether a recording source also records the screen.
enum class ScreenMode { off, on };

namespace ScreenModes {

QString rawValue(ScreenMode mode);  // "off", "on"
// A stored value: none gives none, "off" gives off, any other text gives on.
std::optional<ScreenMode> fromStored(const std::optional<QString>& stored);
// What the record pane lists for it: "画面" when on, none when off.
std::optional<QString> captureLabel(ScreenMode mode);
inline bool isOn(ScreenMode mode) { return mode == ScreenMode::on; }

}  // namespace ScreenModes

// The area a screen recording covers.
enum class ScreenRange { window, display, custom };

namespace ScreenRanges {

inline constexpr std::array<ScreenRange, 3> allCases = {ScreenRange::window, ScreenRange::display, ScreenRange::custom};

QString rawValue(ScreenRange range);  // "window", "display", "custom"
std::optional<ScreenRange> fromRawValue(const QString& raw);

}  // namespace ScreenRanges
