#include "ai/ProviderStore.h"

#include "ai/KeyFile.h"
#include "base/JsonReader.h"
#include "base/Settings.h"
#include "core/AppLog.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString profilesKey = u"providerProfiles"_s;
const QString activeKey = u"activeProviderID"_s;
// Where a stored list that is not a list at all is put before it would be overwritten.
const QString unreadableKey = u"providerProfilesUnreadable"_s;

}  // namespace

ProviderStore::ProviderStore(Settings& settings, KeyFile& keys, QObject* parent)
    : QObject(parent), settings_(settings), keys_(keys)
{
    if (const auto stored = settings_.value(profilesKey)) {
        if (stored->isArray()) {
            // Entry by entry, so that one entry a later version wrote does not hide the others.
            for (const QJsonValue& entry : stored->toArray()) {
                try {
                    profiles_.append(ProviderProfile::fromJson(Json::readObject(entry, profilesKey)));
                } catch (const Json::DecodeError& e) {
                    AppLog::error(u"provider profile unreadable: "_s + QString::fromUtf8(e.what()));
                    unreadable_.append(entry);
                }
            }
        } else if (!settings_.contains(unreadableKey)) {
            settings_.set(unreadableKey, *stored);
        }
    }
    if (const auto text = settings_.string(activeKey)) {
        const QUuid id = QUuid::fromString(*text);
        if (!id.isNull())
            activeID_ = id;
    }
    saveActiveID();
}

ProviderStore& ProviderStore::shared()
{
    static ProviderStore* store = new ProviderStore(Settings::standard(), KeyFile::shared());
    return *store;
}

bool ProviderStore::setProfiles(const QList<ProviderProfile>& profiles)
{
    profiles_ = profiles;
    const bool saved = saveProfiles();
    emit changed();
    return saved;
}

void ProviderStore::select(const std::optional<QUuid>& id)
{
    activeID_ = id;
    saveActiveID();
    emit changed();
}

std::optional<ProviderProfile> ProviderStore::active() const
{
    for (const ProviderProfile& p : profiles_)
        if (activeID_ && p.id == *activeID_)
            return p;
    if (profiles_.isEmpty())
        return std::nullopt;
    return profiles_.first();
}

void ProviderStore::addLocalAI(bool select)
{
    const bool present = std::any_of(profiles_.begin(), profiles_.end(),
                                     [](const ProviderProfile& p) { return p.isLocalAI(); });
    if (!present) {
        profiles_.append(ProviderProfile::localAI());
        saveProfiles();
    }
    if (select) {
        activeID_ = ProviderProfile::localAIID();
        saveActiveID();
    }
    if (!present || select)
        emit changed();
}

void ProviderStore::removeLocalAI()
{
    profiles_.removeIf([](const ProviderProfile& p) { return p.isLocalAI(); });
    saveProfiles();
    if (activeID_ == ProviderProfile::localAIID()) {
        activeID_ = profiles_.isEmpty() ? std::nullopt : std::optional<QUuid>(profiles_.first().id);
        saveActiveID();
    }
    emit changed();
}

void ProviderStore::remove(const ProviderProfile& profile)
{
    keys_.setKeyAsync(QString(), profile.id);  // the keyring answers in its own time
    profiles_.removeIf([&](const ProviderProfile& p) { return p.id == profile.id; });
    saveProfiles();
    // The one in use is stored as such, so no later list change picks another behind the user's back.
    const bool named = activeID_ && std::any_of(profiles_.begin(), profiles_.end(),
                                                [&](const ProviderProfile& p) { return p.id == *activeID_; });
    if (!named) {
        activeID_ = profiles_.isEmpty() ? std::nullopt : std::optional<QUuid>(profiles_.first().id);
        saveActiveID();
    }
    emit changed();
}

bool ProviderStore::update(const ProviderProfile& profile)
{
    const auto at = std::find_if(profiles_.begin(), profiles_.end(),
                                 [&](const ProviderProfile& p) { return p.id == profile.id; });
    if (at == profiles_.end())
        return false;
    if (*at == profile)
        return true;
    const ProviderProfile before = *at;
    *at = profile;
    if (!saveProfiles()) {
        // What the file holds stays what the store holds.
        *at = before;
        saveProfiles();
        return false;
    }
    emit changed();
    return true;
}

bool ProviderStore::saveProfiles()
{
    QJsonArray list;
    for (const ProviderProfile& p : profiles_)
        list.append(p.toJson());
    for (const QJsonValue& entry : unreadable_)
        list.append(entry);
    return settings_.set(profilesKey, list);
}

bool ProviderStore::saveActiveID()
{
    if (activeID_)
        return settings_.set(activeKey, ProviderProfile::idText(*activeID_));
    return settings_.remove(activeKey);
}
