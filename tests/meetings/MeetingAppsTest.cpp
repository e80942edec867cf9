#include "meetings/MeetingApps.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(MeetingAppsTest, MeetingTitlesAndTheirNames)
{
    struct Case {
        QString title;
        bool meeting;
        QString name;  // with the desktop id "firefox" and the app name "Firefox"
    };
    const Case cases[] = {
        {u"Meet - abc-defg-hij"_s, true, u"Google Meet"_s},
        {u"My team | Meet – xyz"_s, true, u"Google Meet"_s},
        {u"Standup · Meet — qrs"_s, true, u"Google Meet"_s},
        {u"🎥 Meet - abc"_s, true, u"Google Meet"_s},  // trimming takes the emoji and the space
        {u"Meeting notes - Google Docs"_s, false, u"Firefox"_s},
        {u"Meet-abc"_s, false, u"Firefox"_s},
        {u"meet - abc"_s, false, u"Firefox"_s},  // the pattern is case-sensitive
        {u"Weekly sync | Google Meet"_s, true, u"Google Meet"_s},
        {u"Microsoft Teams meeting | Microsoft Teams"_s, true, u"Microsoft Teams"_s},
        {u"Zoom Meeting"_s, true, u"Zoom"_s},
        {u"Zoom Workplace"_s, true, u"Zoom"_s},
        {u"Zoom pricing"_s, false, u"Firefox"_s},  // "zoom" names, but is no title word
        {u"Cisco Webex"_s, true, u"Webex"_s},
        {u"whereby.com/room"_s, true, u"Whereby"_s},
        {u"Jitsi Meet"_s, true, u"Jitsi Meet"_s},
        {u"Standup — around.co"_s, true, u"Firefox"_s},  // a title word with no name of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(MeetingApps::isMeetingTitle(c.title), c.meeting);
        EXPECT_EQ(MeetingApps::name(u"firefox"_s, u"Firefox"_s, c.title), c.name);
    }
}

TEST(MeetingAppsTest, NamesWithoutAMeetingTitle)
{
    struct Case {
        std::optional<QString> id;
        std::optional<QString> title;
        QString name;
    };
    const Case cases[] = {
        {u"us.zoom.Zoom"_s, std::nullopt, u"Zoom"_s},
        {u"Zoom"_s, std::nullopt, u"Zoom"_s},
        {u"teams-for-linux"_s, std::nullopt, u"Microsoft Teams"_s},
        {u"com.slack.Slack"_s, std::nullopt, u"Slack"_s},
        {u"webex"_s, u"Inbox"_s, u"Webex"_s},  // a title that is no meeting title leaves the id
        {u"discord"_s, std::nullopt, u"App"_s},  // a meeting app outside the naming table
        {u"Zoom.backup"_s, std::nullopt, u"App"_s},  // ids match exactly
        {std::nullopt, std::nullopt, u"App"_s},
        {u"firefox"_s, u"Standup — around.co"_s, u"App"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.value_or(u"(none)"_s).toStdString());
        EXPECT_EQ(MeetingApps::name(c.id, u"App"_s, c.title), c.name);
    }
}

TEST(MeetingAppsTest, TrimmingKeepsLettersMarksAndDigitsOnly)
{
    const std::pair<QString, QString> cases[] = {
        {u"  «Meet»  "_s, u"Meet"_s},
        {u"🎥 Meet - abc 🎥"_s, u"Meet - abc"_s},
        {u"—42—"_s, u"42"_s},
        {u"…会议…"_s, u"会议"_s},
        {u"e\u0301!"_s, u"e\u0301"_s},  // a combining mark stays with its letter
        {u"🎥 · 🎥"_s, QString()},
        {QString(), QString()},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(MeetingApps::trimmed(in), out) << in.toStdString();
}
