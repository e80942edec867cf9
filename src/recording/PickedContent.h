#pragma once

#include "screen/ContentFilter.h"
#include "screen/VideoPlan.h"

#include <QString>

#include <optional>
#include <vector>

// What the picked content shows, for the screen source text.
struct PickedContentDescription {
    std::optional<QString> name;   // application name, or the display's name
    std::optional<QString> title;  // window content only
    VideoPlan::Source kind = VideoPlan::Source::unknown;
    bool operator==(const PickedContentDescription&) const = default;
};

// Reads the filter and the screens; changes nothing, never fails.
PickedContentDescription describePickedContent(const ContentFilter& filter, const std::vector<SystemScreen>& screens);
