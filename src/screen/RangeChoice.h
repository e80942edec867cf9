#pragma once

#include "screen/ContentFilter.h"
#include "services/ScreenMode.h"

#include <QRect>

#include <optional>

// The range picker's answer: record the content (narrowed to a region for a
// custom range), or record no screen this time.
struct RangeChoice {
    bool record = false;                // false: skip
    ContentFilter filter;
    std::optional<QRect> region;        // content coordinates, custom only
    ScreenRange range = ScreenRange::window;
    bool operator==(const RangeChoice&) const = default;
};
