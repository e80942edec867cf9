#include "base/Settings.h"

#include "support/TempHome.h"

#include <QJsonArray>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(Settings, WrongTypeOrMissingReadsAsDefault)
{
    TempHome home;
    writeFile(home.path(u"s.json"_s),
              R"({"flag":"yes","count":2.5,"whole":7,"name":3,"list":["a",1],"ok":true,"title":"t"})");
    const Settings s(home.path(u"s.json"_s));
    EXPECT_TRUE(s.boolValue(u"flag"_s, true));
    EXPECT_FALSE(s.boolValue(u"flag"_s, false));
    EXPECT_TRUE(s.boolValue(u"ok"_s, false));
    EXPECT_EQ(s.integerValue(u"count"_s, 4), 4);
    EXPECT_EQ(s.integerValue(u"whole"_s, 4), 7);
    EXPECT_EQ(s.doubleValue(u"count"_s, 0), 2.5);
    EXPECT_EQ(s.doubleValue(u"name"_s, 1), 3);
    EXPECT_EQ(s.stringValue(u"name"_s, u"d"_s), u"d"_s);
    EXPECT_EQ(s.stringValue(u"title"_s, u"d"_s), u"t"_s);
    EXPECT_EQ(s.stringList(u"list"_s, {u"f"_s}), QStringList{u"f"_s});
    EXPECT_FALSE(s.string(u"missing"_s));
    EXPECT_FALSE(s.contains(u"missing"_s));
}

TEST(Settings, ChangesPersistAcrossInstances)
{
    TempHome home;
    const QString path = home.path(u"config/Orlatch/settings.json"_s);  // folder made on first write
    {
        Settings s(path);
        EXPECT_TRUE(s.set(u"autoStopMinutes"_s, 30));
        EXPECT_TRUE(s.set(u"AppleLanguages"_s, QJsonArray{u"en"_s}));
        EXPECT_TRUE(s.set(u"gone"_s, true));
        EXPECT_TRUE(s.remove(u"gone"_s));
    }
    const Settings again(path);
    EXPECT_EQ(again.integerValue(u"autoStopMinutes"_s, 0), 30);
    EXPECT_EQ(again.stringList(u"AppleLanguages"_s), QStringList{u"en"_s});
    EXPECT_FALSE(again.contains(u"gone"_s));
}

TEST(Settings, UnreadableFileIsEmptyAndKeptBesideTheNewOne)
{
    TempHome home;
    const QString path = home.path(u"s.json"_s);
    writeFile(path, "{\"providers\": [ torn");
    Settings s(path);
    EXPECT_FALSE(s.contains(u"providers"_s));
    EXPECT_EQ(s.integerValue(u"x"_s, 9), 9);
    EXPECT_TRUE(s.set(u"x"_s, 1));
    EXPECT_EQ(readFile(path + u".unreadable"_s), "{\"providers\": [ torn") << "what it held is not lost";
    EXPECT_EQ(Settings(path).integerValue(u"x"_s, 0), 1);
}

TEST(Settings, StandardStoreLivesInTheConfigFolder)
{
    TempHome home;
    EXPECT_EQ(Settings::standardPath(), home.path(u".config/Orlatch/settings.json"_s));
    Settings::standard().set(u"k"_s, u"v"_s);
    EXPECT_TRUE(readFile(Settings::standardPath()).contains("\"k\" : \"v\""));
}

TEST(Settings, AnnouncesWhichKeyChangedOnceTheValueIsIn)
{
    TempHome home;
    Settings s(home.path(u"s.json"_s));
    std::vector<std::pair<QString, QJsonValue>> seen;  // key, value read during the announcement
    QObject::connect(&s.changes(), &SettingsChanges::changed, [&](const QString& key) {
        seen.emplace_back(key, s.value(key).value_or(QJsonValue(u"(none)"_s)));
    });
    s.set(u"autoStopMinutes"_s, 30);
    s.set(u"autoStopMinutes"_s, 30);  // the same value again: nothing to tell
    s.set(u"autoStopMinutes"_s, 45);
    s.remove(u"missing"_s);
    s.remove(u"autoStopMinutes"_s);
    const std::vector<std::pair<QString, QJsonValue>> expected = {
        {u"autoStopMinutes"_s, 30}, {u"autoStopMinutes"_s, 45}, {u"autoStopMinutes"_s, u"(none)"_s}};
    EXPECT_EQ(seen, expected);
}

TEST(Settings, KeysAndTextsWithLoneSurrogatesKeepTheirValue)
{
    TempHome home;
    const QString path = home.path(u"s.json"_s);
    const QString key = u"name"_s + QChar(0xd800);  // a lone surrogate once became "?" and renamed the key
    const QString text = QChar(0xdc00) + u"x"_s;
    {
        Settings s(path);
        EXPECT_TRUE(s.set(key, text));
        EXPECT_TRUE(s.set(u"name?"_s, 1));
    }
    const Settings again(path);
    EXPECT_EQ(again.string(key), text);
    EXPECT_EQ(again.integerValue(u"name?"_s, 0), 1);
}
