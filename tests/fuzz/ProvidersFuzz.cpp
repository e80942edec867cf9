// The provider profiles, kept in settings.json: read entry by entry, and written back
// with every entry this version could not read kept as it was.
#include "Fuzz.h"

#include "ai/KeyFile.h"
#include "ai/ProviderStore.h"
#include "base/JsonReader.h"
#include "base/Settings.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// Loads the input as the settings file, saves the profiles through a ProviderStore, then reads
// them with a second store and saves again. Profiles must match and the second save must leave the
// same bytes. storedCount looks at the raw JSON array instead of the parsed profiles, so entries
// the store cannot read are counted too; it gives -1 when there is no such array.
qsizetype storedCount(const QByteArray& bytes)
{
    const QJsonDocument document = Json::document(bytes);
    const QJsonValue list = document.object().value(u"providerProfiles"_s);
    return list.isArray() ? list.toArray().size() : -1;
}

}  // namespace

void Fuzz::one(QByteArrayView data)
{
    const QString folder = freshFolder(u"providers"_s);
    const QString file = folder + u"/settings.json"_s;
    writeBytes(file, data);
    // Being static, it keeps the path built on the first call.
    static KeyFile keys(folder + u"/keys.json"_s);  // reads its file afresh on every call
    Settings settings(file);
    ProviderStore store(settings, keys);
    if (!store.saveProfiles())
        return;
    const QByteArray written = readBytes(file);
    const qsizetype before = storedCount(data.toByteArray());
    // With no array in the input (-1) there is no count to hold to. An input list of [1, {}]
    // counts 2, and the written file must count 2 as well.
    if (before >= 0)
        check(storedCount(written) == before, "a stored profile was dropped", written);
    Settings again(file);
    ProviderStore reread(again, keys);
    check(reread.profiles() == store.profiles(), "the profiles changed on their way through the file", written);
    check(reread.saveProfiles(), "profiles written once could not be written again");
    check(readBytes(file) == written, "a second write gives other bytes", written + "\n----\n" + readBytes(file));
}

void Fuzz::seeds(Seeds& out)
{
    const QString folder = freshFolder(u"providers"_s);
    KeyFile keys(folder + u"/keys.json"_s);
    Settings settings(folder + u"/settings.json"_s);
    ProviderStore store(settings, keys);
    QList<ProviderProfile> profiles = ProviderProfile::presets();
    for (const QString& name : canaries()) {
        ProviderProfile profile = ProviderProfile::custom();
        profile.name = name;
        profile.model = name;
        profile.baseURL = u"https://example.com/v1/"_s + name;
        profiles.append(profile);
    }
    store.setProfiles(profiles);
    store.addLocalAI(true);
    // The store saves through these settings, so their file is the seed.
    out.addFile(settings.path());
}
