#pragma once

#include "recording/VideoPlan.h"

#include <QString>

#include <optional>
#include <vector>

// What the user picked to record on the screen, as the screen picker hands it over.
struct ContentFilter {
    enum class Style { window, application, display, other };
    struct Window {
        quint32 id = 0;
        std::optional<QString> appName;  // none: the window has no owning application
        std::optional<QString> title;
    };
    Style style = Style::other;
    std::vector<Window> windows;          // window style: the windows it includes
    std::vector<QString> applications;    // application style: the applications' names
    std::vector<quint32> displays;        // display style: the displays' ids
};

// One screen of the system, in the system's order.
struct SystemScreen {
    std::optional<quint32> number;  // its display id, when it tells one
    QString localizedName;
};

// What the picked content shows, for the screen source text.
struct PickedContentDescription {
    std::optional<QString> name;   // application name, or the display's name
    std::optional<QString> title;  // window content only
    VideoPlan::Source kind = VideoPlan::Source::unknown;
    bool operator==(const PickedContentDescription&) const = default;
};

// Reads the filter and the screens; changes nothing, never fails.
PickedContentDescription describePickedContent(const ContentFilter& filter, const std::vector<SystemScreen>& screens);
