/*
 * Turns an update feed's body into a release, or into none when the JSON or its values are unfit.
 * decode() reads the fields first and then applies isValid(), so callers get no half-valid release
 * from it.
 */
#include "services/LatestRelease.h"

#include "base/JsonReader.h"
#include "core/AppRelease.h"
#include "services/AppVersion.h"

using namespace Qt::StringLiterals;

bool LatestRelease::isValid() const
{
    // A version such as "7" fails, since parse() wants at least two numbers.
    return AppVersion::parse(version).has_value() && AppRelease::date(date).has_value();
}

std::optional<LatestRelease> LatestRelease::decode(const QByteArray& body)
{
    try {
        const Json::Reader r(Json::parseObject(body));
        LatestRelease release{r.string(u"version"_s), r.string(u"date"_s), r.optionalString(u"title"_s),
                              r.optionalString(u"summary"_s)};
        if (!release.isValid())
            return std::nullopt;
        return release;
    } catch (const Json::DecodeError&) {
        return std::nullopt;
    }
}
