#include "recording/PickedContent.h"
#include "screen/VideoPlan.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using Source = VideoPlan::Source;
using Style = ContentFilter::Style;

TEST(PickedContent, DescribesWhatTheFilterShows)
{
    const std::vector<SystemScreen> screens{{1, u"Built-in"_s}, {2, u"DELL U2720Q"_s}, {std::nullopt, u"Virtual"_s}};
    const struct {
        ContentFilter filter;
        PickedContentDescription description;
    } cases[] = {
        {{Style::window, {{7, u"Notes"_s, u"Plan"_s}}, {}, {}}, {u"Notes"_s, u"Plan"_s, Source::window}},
        {{Style::window, {{7, std::nullopt, std::nullopt}}, {}, {}}, {std::nullopt, std::nullopt, Source::window}},
        {{Style::window, {}, {}, {}}, {std::nullopt, std::nullopt, Source::window}},
        {{Style::application, {}, {u"Zoom"_s, u"Other"_s}, {}}, {u"Zoom"_s, std::nullopt, Source::application}},
        {{Style::application, {}, {}, {}}, {std::nullopt, std::nullopt, Source::application}},
        {{Style::display, {}, {}, {2}}, {u"DELL U2720Q"_s, std::nullopt, Source::display}},
        {{Style::display, {}, {}, {9}}, {std::nullopt, std::nullopt, Source::display}},
        // A screen that tells no number matches only a filter that names no display.
        {{Style::display, {}, {}, {}}, {u"Virtual"_s, std::nullopt, Source::display}},
        {{Style::other, {{7, u"Notes"_s, u"Plan"_s}}, {}, {}}, {std::nullopt, std::nullopt, Source::unknown}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describePickedContent(c.filter, screens), c.description);
}

TEST(VideoPlan, LabelsOfThePickedContent)
{
    const struct {
        PickedContentDescription description;
        const char* label;
    } cases[] = {
        {{u"Built-in"_s, std::nullopt, Source::display}, "整个屏幕：Built-in"},
        {{u"  "_s, std::nullopt, Source::display}, "整个屏幕"},
        {{u" Zoom\n"_s, std::nullopt, Source::application}, "应用：Zoom"},
        {{std::nullopt, std::nullopt, Source::application}, "一个应用"},
        {{u"Notes"_s, u"Plan"_s, Source::window}, "Notes 窗口：Plan"},
        {{u"Notes"_s, u""_s, Source::window}, "Notes 窗口"},
        {{std::nullopt, u"Plan"_s, Source::window}, "窗口：Plan"},
        {{std::nullopt, std::nullopt, Source::window}, "一个窗口"},
        {{u"Notes"_s, u"Plan"_s, Source::unknown}, "所选画面"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VideoPlan::sourceLabel(c.description.kind, c.description.name, c.description.title), QString::fromUtf8(c.label));
    EXPECT_EQ(VideoPlan::regionLabel(std::nullopt), u"整个画面"_s);
    EXPECT_EQ(VideoPlan::regionLabel(QRectF(10, 20, 640.4, 359.5)), u"框选区域 640×360"_s);
}
