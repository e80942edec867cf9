#include "ai/KeyFile.h"
#include "ai/ProviderStore.h"
#include "base/Settings.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

#include <QJsonArray>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

class ProviderStoreTest : public ::testing::Test {
protected:
    TempHome home;
    Settings settings{home.path(u"settings.json"_s)};
    KeyFile keys{home.path(u"library/keys.json"_s)};

    static ProviderProfile named(const QString& name)
    {
        ProviderProfile p = ProviderProfile::custom();
        p.name = name;
        p.baseURL = u"https://example.test/v1"_s;
        return p;
    }
};

}  // namespace

TEST_F(ProviderStoreTest, AFreshStoreIsEmpty)
{
    ProviderStore store(settings, keys);
    EXPECT_TRUE(store.profiles().isEmpty());
    EXPECT_FALSE(store.activeID());
    EXPECT_FALSE(store.active());
}

TEST_F(ProviderStoreTest, ActiveFallsBackToTheFirstProfile)
{
    ProviderStore store(settings, keys);
    const ProviderProfile a = named(u"a"_s), b = named(u"b"_s);
    store.setProfiles({a, b});
    EXPECT_EQ(store.active(), a);
    store.select(b.id);
    EXPECT_EQ(store.active(), b);
    store.setProfiles({});
    EXPECT_FALSE(store.active());
}

// The profile in use, or the last one, deleted: the one in use afterwards is stored, not guessed.
TEST_F(ProviderStoreTest, DeletingTheProfileInUseLeavesADefinedOneInUse)
{
    const ProviderProfile a = named(u"a"_s), b = named(u"b"_s), c = named(u"c"_s);
    ProviderStore store(settings, keys);
    store.setProfiles({a, b, c});
    store.select(b.id);
    store.remove(c);  // not in use: nothing else changes
    EXPECT_EQ(store.activeID(), b.id);
    store.remove(b);
    EXPECT_EQ(store.activeID(), a.id);
    EXPECT_EQ(settings.string(u"activeProviderID"_s), ProviderProfile::idText(a.id));
    store.remove(a);
    EXPECT_FALSE(store.activeID());
    EXPECT_FALSE(store.active());
    EXPECT_FALSE(settings.contains(u"activeProviderID"_s));

    // In use only as the first of the list, with a stored id that names nothing.
    store.setProfiles({a, b});
    store.select(c.id);
    store.remove(a);
    EXPECT_EQ(store.activeID(), b.id);
}

TEST_F(ProviderStoreTest, EveryChangeIsStoredAtOnce)
{
    const ProviderProfile a = named(u"a"_s), b = named(u"b"_s);
    {
        ProviderStore store(settings, keys);
        store.setProfiles({a, b});
        store.select(b.id);
    }
    EXPECT_EQ(settings.string(u"activeProviderID"_s), ProviderProfile::idText(b.id));
    ProviderStore again(settings, keys);
    EXPECT_EQ(again.profiles(), (QList{a, b}));
    EXPECT_EQ(again.active(), b);
    again.select(std::nullopt);
    EXPECT_FALSE(settings.contains(u"activeProviderID"_s));
}

TEST_F(ProviderStoreTest, AMalformedActiveIdIsRemovedAtStart)
{
    settings.set(u"activeProviderID"_s, u"not an id"_s);
    ProviderStore store(settings, keys);
    EXPECT_FALSE(store.activeID());
    EXPECT_FALSE(settings.contains(u"activeProviderID"_s));
}

TEST_F(ProviderStoreTest, AnUnreadableEntryHidesNothingAndIsNeverDropped)
{
    const ProviderProfile a = named(u"a"_s);
    const QJsonObject future{{u"id"_s, u"6F2B1A4E-3C1D-4E0A-9B7C-5A1D0E0C0A99"_s}, {u"kind"_s, u"gemini"_s}};
    settings.set(u"providerProfiles"_s, QJsonArray{a.toJson(), future});
    ProviderStore store(settings, keys);
    EXPECT_EQ(store.profiles(), QList{a});
    const ProviderProfile b = named(u"b"_s);
    store.setProfiles({a, b});
    const QJsonArray stored = settings.value(u"providerProfiles"_s)->toArray();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[2].toObject(), future);
}

TEST_F(ProviderStoreTest, AStoredValueThatIsNoListIsKeptBeforeItIsReplaced)
{
    settings.set(u"providerProfiles"_s, u"garbled"_s);
    ProviderStore store(settings, keys);
    EXPECT_TRUE(store.profiles().isEmpty());
    store.setProfiles({named(u"a"_s)});
    EXPECT_EQ(settings.string(u"providerProfilesUnreadable"_s), u"garbled"_s);
    EXPECT_EQ(settings.value(u"providerProfiles"_s)->toArray().size(), 1);
}

TEST_F(ProviderStoreTest, AddingTheLocalProfile)
{
    ProviderStore store(settings, keys);
    const ProviderProfile a = named(u"a"_s);
    store.setProfiles({a});
    store.addLocalAI(false);
    ASSERT_EQ(store.profiles().size(), 2);
    EXPECT_TRUE(store.profiles()[1].isLocalAI());
    EXPECT_FALSE(store.activeID());

    store.addLocalAI(false);  // already there: nothing changes
    EXPECT_EQ(store.profiles().size(), 2);
    EXPECT_FALSE(store.activeID());

    store.addLocalAI(true);  // only made active
    EXPECT_EQ(store.profiles().size(), 2);
    EXPECT_EQ(store.activeID(), ProviderProfile::localAIID());
}

TEST_F(ProviderStoreTest, RemovingTheActiveLocalProfileActivatesTheFirstOther)
{
    ProviderStore store(settings, keys);
    const ProviderProfile a = named(u"a"_s);
    store.addLocalAI(true);
    store.setProfiles({store.profiles()[0], a});
    store.removeLocalAI();
    EXPECT_EQ(store.profiles(), QList{a});
    EXPECT_EQ(store.activeID(), a.id);

    store.setProfiles({});
    store.addLocalAI(true);
    store.removeLocalAI();
    EXPECT_FALSE(store.activeID());
    EXPECT_FALSE(settings.contains(u"activeProviderID"_s));
}

TEST_F(ProviderStoreTest, RemovingAProfileDeletesOnlyItsKey)
{
    ProviderStore store(settings, keys);
    ProviderProfile a = named(u"a"_s);
    const ProviderProfile b = named(u"b"_s);
    // The same preset twice: two profiles, two keys.
    ProviderProfile a2 = a;
    a2.id = QUuid::createUuid();
    store.setProfiles({a, a2, b});
    keys.setKey(u"sk-a"_s, a.id);
    keys.setKey(u"sk-a2"_s, a2.id);
    keys.setKey(u"sk-b"_s, b.id);
    store.remove(a);
    EXPECT_EQ(store.profiles(), (QList{a2, b}));
    EXPECT_EQ(keys.apiKey(a.id), QString());
    EXPECT_EQ(keys.apiKey(a2.id), u"sk-a2"_s);
    EXPECT_EQ(keys.apiKey(b.id), u"sk-b"_s);
}

TEST_F(ProviderStoreTest, AnUpdateReplacesOneProfileOrChangesNothing)
{
    ProviderStore store(settings, keys);
    ProviderProfile a = named(u"a"_s);
    const ProviderProfile b = named(u"b"_s);
    store.setProfiles({a, b});
    a.name = u"renamed"_s;
    EXPECT_TRUE(store.update(a));
    EXPECT_EQ(ProviderStore(settings, keys).profiles(), (QList{a, b}));
    EXPECT_FALSE(store.update(named(u"stranger"_s)));
    ProviderProfile tooLong = b;
    tooLong.model = QString(4000, u'm');
    {
        FileSizeLimit limit(1000);  // the settings file cannot be written
        EXPECT_FALSE(store.update(tooLong));
    }
    EXPECT_EQ(store.profiles(), (QList{a, b}));
    EXPECT_EQ(ProviderStore(settings, keys).profiles(), (QList{a, b}));
}
