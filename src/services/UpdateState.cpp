/*
 * Turns the update checker's memory into JSON and back, and decides from it whether a check is
 * due. load() and store() pass that JSON through the settings, so toJson() and fromJson() must
 * agree on names and units. Decoding is all or nothing: one bad field gives a fresh state, which
 * isDue() treats as never checked.
 */
#include "services/UpdateState.h"

#include "base/JsonReader.h"
#include "base/Settings.h"
#include "services/RecordingPrefs.h"

#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());

}  // namespace

bool UpdateState::isDue(const QDateTime& now) const
{
    if (!lastCheck)
        return true;
    const double since = double(lastCheck->msecsTo(now)) / 1000.0;
    // Without the negative case, a clock set back would hold off checks until it had caught up and
    // another day had passed.
    return since >= checkInterval || since < 0;
}

QJsonValue UpdateState::toJson() const
{
    QJsonObject o;
    if (lastCheck)
        o.insert(u"lastCheck"_s, double(referenceDate.msecsTo(*lastCheck)) / 1000.0);
    if (dismissed)
        o.insert(u"dismissed"_s, *dismissed);
    return o;
}

UpdateState UpdateState::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return {};
    try {
        const Json::Reader r(value.toObject());
        UpdateState state;
        if (const auto seconds = r.optionalNumber(u"lastCheck"_s)) {
            if (!(std::abs(*seconds) < 1e11))  // no date a clock gives; keeps the conversion defined
                return {};
            // Rounds because a double may hold a time slightly low, and truncation would then lose
            // a millisecond.
            state.lastCheck = referenceDate.addMSecs(qint64(std::llround(*seconds * 1000.0)));
        }
        state.dismissed = r.optionalString(u"dismissed"_s);
        return state;
    } catch (const Json::DecodeError&) {
        return {};
    }
}

UpdateState UpdateState::load()
{
    const auto v = Settings::standard().value(RecordingPrefs::Keys::updateState);
    return v ? fromJson(*v) : UpdateState{};
}

void UpdateState::store() const { Settings::standard().set(RecordingPrefs::Keys::updateState, toJson()); }
