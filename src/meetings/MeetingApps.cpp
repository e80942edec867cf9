/*
 * Tells from a window's title whether it shows a meeting, and picks the service name to display.
 * isMeetingTitle and name both clean the title with trimmed and test it with titlePattern, so they
 * judge the same text. The id and word tables are built on first use and stay constant after that.
 */
#include "meetings/MeetingApps.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace MeetingApps {

namespace {

// A Google Meet tab: "Meet - abc-defg-hij", or that after a prefix such as "My team | ".
const QRegularExpression& titlePattern()
{
    // "Meet" must open the title or follow one of the separators, so "Let's Meet - Monday" does
    // not match. Case counts here, and the Unicode option lets \s take in spaces such as the
    // no-break space.
    static const QRegularExpression pattern(u"(^|[:|·•]\\s*)Meet [-–—] "_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Combining marks count as well as letters and numbers; otherwise trimmed would strip an accent
// from the last letter of a title.
bool isAlphanumeric(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other: return true;
    default: return false;
    }
}

}  // namespace

const QStringList& meetingAppIDs()
{
    static const QStringList ids = {
        u"Zoom"_s, u"us.zoom.Zoom"_s,                                                    // Zoom
        u"teams"_s, u"teams-for-linux"_s, u"com.github.IsmaelMartinez.teams_for_linux"_s,  // Teams
        u"webex"_s,                                                                        // Webex
        u"slack"_s, u"com.slack.Slack"_s,                                                  // Slack
        u"discord"_s, u"com.discordapp.Discord"_s,                                         // Discord
        u"whatsapp-for-linux"_s, u"com.github.eneshecan.WhatsAppForLinux"_s,               // WhatsApp
    };
    return ids;
}

const QStringList& browserIDs()
{
    static const QStringList ids = {
        u"google-chrome"_s, u"com.google.Chrome"_s,
        u"microsoft-edge"_s, u"com.microsoft.Edge"_s,
        u"firefox"_s, u"firefox-esr"_s, u"org.mozilla.firefox"_s,
        u"brave-browser"_s, u"com.brave.Browser"_s,
        u"opera"_s, u"com.opera.Opera"_s,
        u"vivaldi-stable"_s, u"com.vivaldi.Vivaldi"_s,
        u"chromium"_s, u"org.chromium.Chromium"_s,
    };
    return ids;
}

// Entries must be in lower case, because isMeetingTitle looks for them in a lowercased title. They
// match anywhere in it: "Zoom Meeting" is found, while "Zoom prices" is not.
const QStringList& titleWords()
{
    static const QStringList words = {u"google meet"_s, u"microsoft teams"_s, u"zoom meeting"_s, u"zoom workplace"_s,
                                      u"webex"_s,       u"whereby"_s,         u"jitsi meet"_s,   u"around.co"_s};
    return words;
}

// Strips symbols, punctuation and spaces from both ends, so "• Meet - abc-defg-hij •" becomes
// "Meet - abc-defg-hij". It works on whole code points, since a letter stored as two UTF-16 units
// would be misjudged by halves. A title made of symbols alone gives empty text.
QString trimmed(const QString& text)
{
    const QList<uint> scalars = text.toUcs4();
    qsizetype begin = 0, end = scalars.size();
    while (begin < end && !isAlphanumeric(scalars[begin]))
        ++begin;
    while (end > begin && !isAlphanumeric(scalars[end - 1]))
        --end;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()) + begin, end - begin);
}

bool isMeetingTitle(const QString& title)
{
    const QString t = trimmed(title);
    if (titlePattern().match(t).hasMatch())
        return true;
    const QString lower = t.toLower();
    for (const QString& word : titleWords()) {
        if (lower.contains(word))
            return true;
    }
    return false;
}

// The title is asked first, because one browser can host meetings of several services and its id
// cannot tell them apart. The app's id comes next, and the plain app name is the last resort.
QString name(const std::optional<QString>& bundleID, const QString& appName, const std::optional<QString>& title)
{
    if (title && isMeetingTitle(*title)) {
        const QString t = trimmed(*title);
        const QString l = t.toLower();
        if (titlePattern().match(t).hasMatch() || l.contains(u"google meet"_s))
            return u"Google Meet"_s;
        // The first match wins, so a title with both "Microsoft Teams" and "Webex" gives Microsoft
        // Teams. The short "zoom" is enough here because isMeetingTitle has already accepted the
        // title. A title that matches no row goes on to the app's id.
        static const std::pair<QString, QString> words[] = {
            {u"microsoft teams"_s, u"Microsoft Teams"_s}, {u"zoom"_s, u"Zoom"_s},   {u"webex"_s, u"Webex"_s},
            {u"whereby"_s, u"Whereby"_s},                 {u"jitsi"_s, u"Jitsi Meet"_s},
        };
        for (const auto& [word, shown] : words) {
            if (l.contains(word))
                return shown;
        }
    }
    if (bundleID) {
        static const QHash<QString, QString> byID = {
            {u"Zoom"_s, u"Zoom"_s},
            {u"us.zoom.Zoom"_s, u"Zoom"_s},
            {u"teams"_s, u"Microsoft Teams"_s},
            {u"teams-for-linux"_s, u"Microsoft Teams"_s},
            {u"com.github.IsmaelMartinez.teams_for_linux"_s, u"Microsoft Teams"_s},
            {u"webex"_s, u"Webex"_s},
            {u"slack"_s, u"Slack"_s},
            {u"com.slack.Slack"_s, u"Slack"_s},
        };
        // The id must match exactly, including case. One without a row, such as "discord", falls
        // through to the app's own name.
        if (const auto it = byID.constFind(*bundleID); it != byID.constEnd())
            return *it;
    }
    return appName;
}

}  // namespace MeetingApps
