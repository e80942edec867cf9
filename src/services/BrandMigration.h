#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

class Settings;

// Takes over what the earlier identities left behind: the earlier product
// Kest's library folder and settings, and the settings of the app's own earlier
// identifier. The first work of the program, before anything reads a setting
// or the library. Nothing already there is ever overwritten.
namespace BrandMigration {

inline const QString oldAppDomain = QStringLiteral("com.dornick.Orlatch");
inline const QString kestDomain = QStringLiteral("com.dornick.Kest");
inline const QString oldAppMarker = QStringLiteral("migratedFromOldAppID");
inline const QString kestMarker = QStringLiteral("migratedFromKest");

struct Source {
    QJsonObject values;  // the old domain's keys and values
    QString marker;      // set in our settings once the domain was copied
};

// The whole migration; it never fails the launch.
void run();

// Moves "Kest" in the data folder to "Orlatch", or merges it into an existing
// "Orlatch" entry by entry, leaving entries whose name is taken where they are.
// True when anything moved.
bool moveDataFolder(const QString& dataHome);

// Copies the keys our settings do not have yet, once per source (its marker
// says so afterwards). Returns how many keys were copied.
int copySettings(const std::vector<Source>& sources, Settings& into);

// The settings file that stands in for an earlier defaults domain here, and
// its contents when it is there and readable.
QString domainPath(const QString& domain);
std::optional<QJsonObject> persistentDomain(const QString& domain);

}  // namespace BrandMigration
