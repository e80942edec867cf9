/*
 * Converts screen modes and ranges to their stored texts and back, and gives the label for a
 * recorded screen.
 */
#include "services/ScreenMode.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace ScreenModes {

QString rawValue(ScreenMode mode) { return mode == ScreenMode::off ? u"off"_s : u"on"_s; }

std::optional<ScreenMode> fromStored(const std::optional<QString>& stored)
{
    if (!stored)
        return std::nullopt;
    return *stored == u"off"_s ? ScreenMode::off : ScreenMode::on;
}

std::optional<QString> captureLabel(ScreenMode mode)
{
    if (mode == ScreenMode::off)
        return std::nullopt;
    return QCoreApplication::translate("ScreenMode", "画面");
}

}  // namespace ScreenModes

namespace ScreenRanges {

QString rawValue(ScreenRange range)
{
    switch (range) {
    case ScreenRange::window: return u"window"_s;
    case ScreenRange::display: return u"display"_s;
    case ScreenRange::custom: return u"custom"_s;
    }
    return {};
}

std::optional<ScreenRange> fromRawValue(const QString& raw)
{
    // Searching through rawValue() keeps both directions in step: a new range needs its text there
    // and a place in allCases. The match is exact, so "Window" gives none.
    for (const ScreenRange range : allCases)
        if (rawValue(range) == raw)
            return range;
    return std::nullopt;
}

}  // namespace ScreenRanges
