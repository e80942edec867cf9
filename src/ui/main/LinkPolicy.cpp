/*
 * Tries a clicked link as a citation first and as a session link second, reducing either to a
 * recording id and a time in seconds. A link that neither parser accepts goes on only if it is
 * classed as a desktop link.
 */
#include "ui/main/LinkPolicy.h"

#include "app/model/AppModel.h"
#include "library/SeriesText.h"
#include "library/SessionLink.h"
#include "ui/kit/Links.h"

#include <algorithm>

namespace LinkPolicy {

bool open(AppModel& model, const QString& link)
{
    const auto listed = [&model](const QString& id) {
        const auto& sessions = model.sessions();
        return std::any_of(sessions.begin(), sessions.end(), [&](const SessionMeta& m) { return m.id == id; });
    };
    std::optional<std::pair<QString, double>> moment;
    if (const auto citation = SeriesText::parseCitationLink(link))
        moment = std::pair(citation->id, citation->seconds);
    else if (const auto app = SessionLink::parse(link))
        moment = std::pair(app->id, app->seconds);
    if (moment) {
        // A link to an unlisted recording is refused here and does not fall through to the
        // desktop.
        if (!listed(moment->first))
            return false;
        model.openSession(moment->first, moment->second);
        return true;
    }
    if (Links::targetOf(link) != Links::Desktop)
        return false;
    return Links::instance()->open(link) == Links::Desktop;
}

}  // namespace LinkPolicy
