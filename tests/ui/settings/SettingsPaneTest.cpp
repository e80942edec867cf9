// The settings pane's frame and the AI page's list of provider profiles, over
// real owners in a private home.
#include "SettingsFixture.h"

#include "ui/settings/AISettingsPage.h"
#include "ui/settings/AboutPage.h"
#include "ui/settings/ProfileEditor.h"
#include "ui/settings/ProviderList.h"
#include "ui/settings/SettingsPane.h"

#include <QPointer>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace settingstest;
using Page = SettingsPane::Page;

namespace {

// The pane and its pages work on the fixture's settings and profile store, so a test changes those
// directly and reads the result back through the pane.
class SettingsPaneTest : public SettingsFixture {
protected:
    // Built on first use, so whatever a test stores before its first call is what the pane finds
    // at start; later calls return the same pane.
    SettingsPane& pane()
    {
        if (!pane_)
            pane_ = std::make_unique<SettingsPane>(services());
        return *pane_;
    }
    // Null while another page is shown. A page change replaces the page object, so fetch it again
    // afterwards instead of keeping the pointer.
    AISettingsPage* ai() { return qobject_cast<AISettingsPage*>(pane().pageModel()); }
    // Gets to the page through the stored setting, not a click: a pane not yet built reads it at
    // start, an existing one follows the change.
    AISettingsPage& openAI()
    {
        settings.set(SettingsPane::pageKey, u"ai"_s);
        EXPECT_TRUE(ai());
        return *ai();
    }
    // A copy of the list as it is now; call it again after each change.
    QList<ProviderList::Row> rows() { return ai()->profiles().rows(); }
    // Index of the first open row, or -1 when none is open.
    int openRow()
    {
        const auto r = rows();
        for (int i = 0; i < r.size(); ++i)
            if (r[i].open)
                return i;
        return -1;
    }

    // Declared here and not in the fixture, so it is destroyed before the fixture's members that
    // it uses.
    std::unique_ptr<SettingsPane> pane_;
};

}  // namespace

TEST_F(SettingsPaneTest, ThePageFollowsTheStoredSetting)
{
    // Nothing stored falls back to the general page, and so does a name that matches no page.
    // Matching is case-sensitive: "AI" is not "ai".
    const std::pair<std::optional<QString>, Page> atStart[] = {
        {std::nullopt, Page::general}, {u"ai"_s, Page::ai}, {u"about"_s, Page::about},
        {u"AI"_s, Page::general},      {u"settings"_s, Page::general},
    };
    for (const auto& [stored, shown] : atStart) {
        if (stored)
            settings.set(SettingsPane::pageKey, *stored);
        else
            settings.remove(SettingsPane::pageKey);
        // A fresh pane for each case, because the shared one would read the setting at start only
        // once.
        SettingsPane p(services());
        EXPECT_EQ(p.shownPage(), shown) << stored.value_or(u"(unset)"_s).toStdString();
        // Even an unknown name such as "settings" stays stored while the general page is shown in
        // its place.
        EXPECT_EQ(settings.string(SettingsPane::pageKey), stored) << "only a click stores the page";
    }

    settings.remove(SettingsPane::pageKey);
    // The argument builds the pane before the spy connects, so only changes after the start are
    // counted.
    QSignalSpy changes(&pane(), &SettingsPane::pageChanged);
    EXPECT_EQ(pane().pageView().toString(), u"qrc:/qt-project.org/imports/Orlatch/Settings/GeneralPage.qml"_s);
    EXPECT_NE(pane().pageModel(), nullptr);
    settings.set(SettingsPane::pageKey, u"ai"_s);  // as the guide or the help page opens it
    ASSERT_TRUE(ai());
    EXPECT_EQ(pane().pageView().toString(), u"qrc:/qt-project.org/imports/Orlatch/Settings/AISettingsPage.qml"_s);
    const QPointer<QObject> aiPage = pane().pageModel();
    pane().showPage(u"ai"_s);  // the tab already shown
    // The one change is the stored setting's switch to the AI page; showing the same tab again
    // adds none.
    EXPECT_EQ(changes.count(), 1);
    pane().showPage(u"templates"_s);
    EXPECT_EQ(settings.string(SettingsPane::pageKey), u"templates"_s);
    EXPECT_EQ(pane().shownPage(), Page::templates);
    EXPECT_TRUE(waitFor([&] { return aiPage.isNull(); }));  // only the shown page exists
    // An unknown name is ignored: the templates page stays, and the count stays at 2, one for "ai"
    // and one for "templates".
    pane().showPage(u"nonsense"_s);
    EXPECT_EQ(pane().shownPage(), Page::templates);
    EXPECT_EQ(changes.count(), 2);

    QStringList titles;
    for (const QVariant& tab : pane().tabs())
        titles.append(tab.toMap()[u"title"_s].toString());
    EXPECT_EQ(titles, (QStringList{u"通用"_s, u"录制"_s, u"AI 接口"_s, u"模板"_s, u"关于"_s}));
}

TEST_F(SettingsPaneTest, TheOpenProfileIsTheActiveOneUntilARowIsClickedAndOutlivesAPageChange)
{
    EXPECT_FALSE(openAI().hasProfiles());
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(ai()->editor(), nullptr);

    // B is given an empty second argument, which its row reports below as a model not filled in.
    const ProviderProfile a = profile(u"A"_s), b = profile(u"B"_s, QString()), c = profile(u"C"_s);
    store.setProfiles({a, b, c});
    store.select(c.id);
    EXPECT_EQ(openRow(), 2);
    ASSERT_TRUE(ai()->editor());
    EXPECT_EQ(ai()->editor()->id(), c.id);
    EXPECT_TRUE(rows()[2].active);
    const QModelIndex second = ai()->profiles().index(1);
    EXPECT_EQ(second.data(ProviderList::detailRole).toString(), u"还没填模型"_s);
    EXPECT_TRUE(second.data(ProviderList::detailMissingRole).toBool());

    // Becomes null by itself once C's editor is destroyed, which need not have happened when
    // openProfile returns.
    const QPointer<ProfileEditor> first = ai()->editor();
    ai()->openProfile(ProviderProfile::idText(b.id));
    EXPECT_EQ(openRow(), 1);
    ASSERT_TRUE(ai()->editor());
    EXPECT_EQ(ai()->editor()->id(), b.id);
    EXPECT_TRUE(waitFor([&] { return first.isNull(); }));  // the last one's state goes with it

    // Leaving the AI page drops its object, so the clicked row must be remembered somewhere that
    // outlives the page.
    pane().showPage(u"general"_s);
    pane().showPage(u"ai"_s);
    ASSERT_TRUE(ai());
    EXPECT_EQ(openRow(), 1);
    ASSERT_TRUE(ai()->editor());
    EXPECT_EQ(ai()->editor()->id(), b.id);
    EXPECT_TRUE(rows()[2].active) << "opening is not choosing";
}

TEST_F(SettingsPaneTest, OnlyTheLocalProfileHasARowButNoEditor)
{
    store.addLocalAI(true);
    openAI();
    ASSERT_EQ(rows().size(), 1);
    EXPECT_TRUE(rows()[0].local && rows()[0].active && rows()[0].open);
    EXPECT_EQ(ai()->editor(), nullptr);
}

TEST_F(SettingsPaneTest, PresetsAreAddedAsCopiesAndOpenedWithoutChangingTheOneInUse)
{
    EXPECT_EQ(openAI().presets(), (QStringList{u"OpenAI"_s, u"Anthropic"_s, u"Gemini"_s, u"OpenRouter"_s, u"DeepSeek"_s,
                                               u"智谱"_s, u"通义千问"_s, u"Kimi"_s, u"Ollama（本机）"_s}));
    const ProviderProfile mine = profile(u"Mine"_s);
    store.setProfiles({mine});
    store.select(mine.id);
    QSignalSpy inserted(&ai()->profiles(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&ai()->profiles(), &QAbstractItemModel::modelReset);

    // Index 4 in the preset list above is DeepSeek. Adding it twice must give two profiles, each
    // with an id of its own.
    ai()->addProfile(4);
    ai()->addProfile(4);
    // The nine presets have indexes 0 to 8; 9, one past the last, adds an empty custom profile.
    ai()->addProfile(9);  // "自定义…"
    // Additions go to the end: Mine stays at 0, the two copies are at 1 and 2, the custom one at
    // 3.
    ASSERT_EQ(store.profiles().size(), 4);
    const ProviderProfile& first = store.profiles()[1];
    const ProviderProfile& second = store.profiles()[2];
    EXPECT_EQ(first.name, u"DeepSeek"_s);
    EXPECT_EQ(second.name, u"DeepSeek"_s);
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first.id, ProviderProfile::presets()[4].id);
    EXPECT_EQ(first.baseURL, ProviderProfile::presets()[4].baseURL);
    EXPECT_EQ(store.profiles()[3].name, u"自定义"_s);
    EXPECT_EQ(store.profiles()[3].baseURL, QString());
    EXPECT_EQ(openRow(), 3);
    ASSERT_TRUE(ai()->editor());
    EXPECT_EQ(ai()->editor()->id(), store.profiles()[3].id);
    EXPECT_EQ(store.activeID(), mine.id);
    // One insertion for each addition and no reset, so the rows already listed stay in place.
    EXPECT_EQ(inserted.count(), 3);
    EXPECT_EQ(reset.count(), 0);
    // A second store over the same settings and keys sees only what was really written.
    EXPECT_EQ(ProviderStore(settings, keys).profiles(), store.profiles()) << "an addition is stored at once";
}

// Whoever deletes the profile in use learns which one is in use now, or that none is.
TEST_F(SettingsPaneTest, DeletingTellsWhichProfileIsInUseNow)
{
    const ProviderProfile a = profile(u"A"_s), b = profile(u"B"_s), c = profile(u"C"_s);
    store.setProfiles({a, b, c});
    store.select(b.id);
    openAI();

    // In use, and open only because it is in use: the next one in use opens.
    ai()->editor()->remove();
    EXPECT_EQ(store.activeID(), a.id);
    // The name stands between Unicode isolate marks, so its writing direction cannot disturb the
    // sentence around it.
    EXPECT_EQ(ai()->notice(), u"已删除「\u2068B\u2069」。现在用「\u2068A\u2069」写总结。"_s);
    ASSERT_TRUE(ai()->editor());
    EXPECT_EQ(ai()->editor()->id(), a.id);

    // Opened by a click and not in use: nothing opens in its place.
    ai()->openProfile(ProviderProfile::idText(c.id));
    ai()->editor()->remove();
    EXPECT_EQ(ai()->notice(), u"已删除「\u2068C\u2069」。"_s);
    EXPECT_EQ(ai()->editor(), nullptr);
    EXPECT_EQ(openRow(), -1);
    EXPECT_EQ(store.activeID(), a.id);

    ai()->openProfile(ProviderProfile::idText(a.id));
    ai()->editor()->remove();
    EXPECT_FALSE(store.activeID());
    // With no profile left the key is removed, not left holding the deleted id.
    EXPECT_FALSE(settings.contains(u"activeProviderID"_s));
    EXPECT_EQ(ai()->notice(),
              u"已删除「\u2068A\u2069」。现在没有可用的接口，录音后不会写总结：在上面添加一个接口，或下载本机 AI。"_s);
    EXPECT_FALSE(ai()->hasProfiles());

    // The notice speaks of the last deletion, so adding a profile clears it.
    ai()->addProfile(0);
    EXPECT_TRUE(ai()->notice().isEmpty());
}

TEST(AboutPageText, TheVersionLineShowsAReleaseDateOnlyWhenItIsOne)
{
    // February 30 has the right form but is no real date, so checking the pattern alone would fail
    // here. Without a valid date the separator goes too.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {u"2026-03-01"_s, u"1.2.0 · 2026-03-01"_s},
        {std::nullopt, u"1.2.0"_s},
        {u""_s, u"1.2.0"_s},
        {u"2026-02-30"_s, u"1.2.0"_s},
        {u"yesterday"_s, u"1.2.0"_s},
    };
    for (const auto& [date, line] : cases)
        EXPECT_EQ(AboutPage::versionText(u"1.2.0"_s, date), line) << date.value_or(u"none"_s).toStdString();
}
