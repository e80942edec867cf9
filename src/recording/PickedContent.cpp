#include "recording/PickedContent.h"

PickedContentDescription describePickedContent(const ContentFilter& filter, const std::vector<SystemScreen>& screens)
{
    using Source = VideoPlan::Source;
    switch (filter.style) {
    case ContentFilter::Style::window:
        if (filter.windows.empty())
            return {std::nullopt, std::nullopt, Source::window};
        return {filter.windows.front().appName, filter.windows.front().title, Source::window};
    case ContentFilter::Style::application:
        if (filter.applications.empty())
            return {std::nullopt, std::nullopt, Source::application};
        return {filter.applications.front(), std::nullopt, Source::application};
    case ContentFilter::Style::display: {
        const bool named = !filter.displays.empty();
        const quint32 id = named ? filter.displays.front() : 0;
        for (const SystemScreen& screen : screens) {
            // A screen that tells no number matches only a filter without a display.
            if (screen.number ? named && *screen.number == id : !named)
                return {screen.localizedName, std::nullopt, Source::display};
        }
        return {std::nullopt, std::nullopt, Source::display};
    }
    case ContentFilter::Style::other: break;
    }
    return {};
}
