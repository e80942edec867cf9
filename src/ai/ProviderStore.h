#pragma once

#include "ai/ProviderProfile.h"

#include <QJsonArray>
#include <QObject>

#include <optional>

class KeyFile;
class Settings;

// The connected services and which one is active, kept in the settings under
// "providerProfiles" (a JSON array) and "activeProviderID". Every change is
// written at once. Main thread only.
class ProviderStore : public QObject {
    Q_OBJECT

public:
    ProviderStore(Settings& settings, KeyFile& keys, QObject* parent = nullptr);

    // Over the standard settings and the shared key file, made on first use.
    static ProviderStore& shared();

    const QList<ProviderProfile>& profiles() const { return profiles_; }
    // False when the settings file could not be written (the list is kept for this run).
    bool setProfiles(const QList<ProviderProfile>& profiles);
    // Replaces the profile of the same id; false, and nothing changed, when there is none
    // or the settings file could not be written.
    bool update(const ProviderProfile& profile);

    std::optional<QUuid> activeID() const { return activeID_; }
    void select(const std::optional<QUuid>& id);

    // The profile of the active id, else the first profile, else nothing.
    std::optional<ProviderProfile> active() const;

    void addLocalAI(bool select);
    void removeLocalAI();
    // Deletes the profile's key, then every profile with its id. When the one in use
    // goes, the first remaining profile is stored as in use (none when none remains).
    void remove(const ProviderProfile& profile);

    // The keys of these profiles.
    KeyFile& keys() const { return keys_; }

    bool saveProfiles();
    bool saveActiveID();

signals:
    void changed();

private:
    Settings& settings_;
    KeyFile& keys_;
    QList<ProviderProfile> profiles_;
    // Stored entries this version cannot read; kept and written back, never dropped.
    QJsonArray unreadable_;
    std::optional<QUuid> activeID_;
};
