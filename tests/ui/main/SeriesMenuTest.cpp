/*
 * Checks the series menu of a sidebar row: its label, its ticked list and the changes made through
 * it. The sidebar model acts on the library, and the tests read the result back both from the menu
 * and from the stored recording.
 */
#include "ShellFixture.h"

#include "ui/main/SidebarModel.h"

using namespace Qt::StringLiterals;

namespace {

class SeriesMenuTest : public ShellFixture {
protected:
    SidebarModel& sidebar()
    {
        if (!sidebar_)
            sidebar_ = std::make_unique<SidebarModel>(model ? *model : make(), settings(), alert);
        return *sidebar_;
    }
    void TearDown() override
    {
        sidebar_.reset();
        ShellFixture::TearDown();
    }
    // Asks for the menu anew on each call, so the titles show the state after the latest change.
    QStringList titles(const QString& id)
    {
        QStringList out;
        for (const QVariant& item : sidebar().seriesMenu(id)[u"items"_s].toList())
            out << item.toMap()[u"title"_s].toString();
        return out;
    }
    // Reads the stored recording rather than the menu. The id must be in the library, since the
    // result is used unchecked.
    std::optional<QString> seriesOf(const QString& id) { return library().meta(id)->series; }
    std::unique_ptr<SidebarModel> sidebar_;
};

}  // namespace

TEST_F(SeriesMenuTest, ARecordingInNoSeriesInAnEmptyLibrary)
{
    const SessionMeta meta = recordingOn(0, QTime(9, 0), u"讲座"_s);
    const QVariantMap menu = sidebar().seriesMenu(meta.id);
    EXPECT_EQ(menu[u"label"_s], u"加入系列"_s);
    EXPECT_TRUE(titles(meta.id).isEmpty());
    EXPECT_FALSE(menu[u"canRemove"_s].toBool());
}

TEST_F(SeriesMenuTest, ARecordingAmongThreeSeries)
{
    recordingOn(3, QTime(9, 0), u"一"_s, u"甲"_s);
    const SessionMeta own = recordingOn(2, QTime(9, 0), u"二"_s, u"乙"_s);
    recordingOn(1, QTime(9, 0), u"三"_s, u"丙"_s);
    const QVariantMap menu = sidebar().seriesMenu(own.id);
    EXPECT_EQ(menu[u"label"_s], u"系列：\u2068乙\u2069"_s);
    // The recording's own series carries the tick and the direction marks; the others are plain
    // names.
    EXPECT_EQ(titles(own.id), (QStringList{u"丙"_s, u"✓ \u2068乙\u2069"_s, u"甲"_s}));
    EXPECT_TRUE(menu[u"canRemove"_s].toBool());

    sidebar().chooseSeries(own.id, u"甲"_s);
    EXPECT_EQ(seriesOf(own.id), u"甲"_s);
    sidebar().removeFromSeries(own.id);
    EXPECT_EQ(seriesOf(own.id), std::nullopt);
    // 乙 had no other recording, so the series itself is gone from the list.
    EXPECT_EQ(titles(own.id), (QStringList{u"丙"_s, u"甲"_s}));
}

TEST_F(SeriesMenuTest, TheNamePromptTrimsAndDropsAnEmptyName)
{
    const SessionMeta meta = recordingOn(0, QTime(9, 0), u"讲座"_s);
    // One recording serves all four rounds, so the accepted name comes last; the earlier ones must
    // leave it without a series. Button -1 stands for closing the question without choosing.
    const struct {
        int button;
        QString typed;
        std::optional<QString> series;
    } cases[] = {
        {1, u"不要"_s, std::nullopt},
        {0, u"   "_s, std::nullopt},
        {-1, u"关掉"_s, std::nullopt},
        {0, u"  每周例会\n"_s, u"每周例会"_s},
    };
    for (const auto& c : cases) {
        sidebar().newSeries(meta.id);
        ASSERT_TRUE(alert.showing());
        EXPECT_EQ(alert.message(), u"新建系列"_s);
        EXPECT_TRUE(alert.hasField());
        EXPECT_EQ(alert.fieldText(), QString());
        EXPECT_EQ(alert.placeholder(), u"系列名称"_s);
        EXPECT_EQ(alert.buttons(), (QStringList{u"好"_s, u"取消"_s}));
        answer(c.button, c.typed);
        EXPECT_EQ(seriesOf(meta.id), c.series) << c.typed.toStdString();
    }
    EXPECT_EQ(sidebar().seriesMenu(meta.id)[u"label"_s], u"系列：\u2068每周例会\u2069"_s);
}
