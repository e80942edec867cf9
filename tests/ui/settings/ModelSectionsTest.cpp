// The local AI and search model sections over real downloads from a file server
// on 127.0.0.1: each state's status, action and deleting.
#include "SettingsFixture.h"

#include "base/DiskSpace.h"
#include "ui/settings/LocalAISection.h"
#include "ui/settings/SearchModelSection.h"

#include <QDir>

using namespace Qt::StringLiterals;
using namespace settingstest;
using StateKind = LocalAIModel::State::Kind;

namespace {

// Everything a section shows at one moment, compared as a whole so that a mismatch in one field
// prints the others too.
struct Shown {
    QString status, tone, action, label;
    bool deletable = false;
    bool operator==(const Shown&) const = default;
};

class ModelSectionsTest : public SettingsFixture {
protected:
    static Shown shown(const ModelSection& s)
    {
        // Filled by position, so the order must follow the fields of Shown; four of them are
        // strings and a swap would still compile.
        return {s.status(), s.statusTone(), s.action(), s.actionLabel(), s.deletable()};
    }
    static bool is(const LocalAIModel& m, StateKind kind) { return m.state().kind == kind; }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Shown;
// otherwise a failure prints raw bytes.
void PrintTo(const Shown& s, std::ostream* os)
{
    *os << "{" << s.status.toStdString() << " | " << s.tone.toStdString() << " | " << s.action.toStdString() << " | "
        << s.label.toStdString() << " | " << s.deletable << "}";
}

}  // namespace

TEST_F(ModelSectionsTest, TheLocalAIFromDownloadToDeletion)
{
    // A different service is in use from the start, so finishing the download must not take its
    // place, and deleting the local model has something to return to.
    const ProviderProfile other = profile(u"DeepSeek"_s);
    store.setProfiles({other});
    store.select(other.id);
    // Slows the file server so that the download can be caught and paused halfway.
    files.pieceDelayMs = 40;
    LocalAISection s(services());
    EXPECT_EQ(s.title(), u"本机 AI"_s);
    EXPECT_TRUE(s.footer().contains(u"（Qwen3.5 4B）"_s));
    EXPECT_EQ(shown(s), (Shown{u"未下载"_s, u"secondary"_s, u"download"_s, u"下载（约 2.7 GB）"_s, false}));

    s.act();
    // Waiting for the first bytes, not just for the state, makes sure that the pause leaves a part
    // to resume.
    ASSERT_TRUE(waitFor([&] { return is(chat, StateKind::downloading) && chat.state().bytes > 0; }));
    EXPECT_TRUE(s.downloading());
    EXPECT_EQ(s.action(), u"pause"_s);
    EXPECT_EQ(s.actionLabel(), u"暂停"_s);
    EXPECT_EQ(s.actionKind(), u"secondary"_s);
    // The total here is that of the small test file, while the button's 2.7 GB is independent of
    // it.
    EXPECT_TRUE(s.status().endsWith(u" / 2 MB"_s)) << s.status().toStdString();

    s.act();  // pause: the part stays for later
    // A paused download has the same state as one never started; only partialBytes() tells them
    // apart, and it turns "download" into "resume".
    ASSERT_TRUE(waitFor([&] { return is(chat, StateKind::absent); }));
    ASSERT_GE(chat.partialBytes(), 1);
    EXPECT_EQ(s.status(), u"已下载 "_s + DiskSpace::sizeText(chat.partialBytes()) + u"，可以继续"_s);
    EXPECT_EQ(s.action(), u"resume"_s);
    EXPECT_EQ(s.actionLabel(), u"继续下载"_s);

    files.pieceDelayMs = 0;
    s.act();
    ASSERT_TRUE(waitFor([&] { return is(chat, StateKind::ready); }));
    // Another service was in use: it stays so, and the local one is offered.
    EXPECT_EQ(shown(s), (Shown{u"已下载"_s, u"brand"_s, u"activate"_s, u"设为使用中"_s, true}));
    s.act();
    EXPECT_TRUE(store.active()->isLocalAI());
    EXPECT_EQ(shown(s), (Shown{u"已下载 · 使用中"_s, u"brand"_s, QString(), QString(), true}));

    s.askDelete();
    EXPECT_TRUE(s.confirmDelete());
    EXPECT_EQ(s.deleteTitle(), u"删除本机 AI 的模型？"_s);
    s.answerDelete(false);
    EXPECT_TRUE(is(chat, StateKind::ready));
    s.askDelete();
    s.answerDelete(true);
    // Checked without waiting: the deletion is complete when answerDelete() returns.
    EXPECT_TRUE(is(chat, StateKind::absent));
    EXPECT_FALSE(QFile::exists(chatSpec.modelFile()));
    // The local profile that activation added leaves with the model, and the earlier service is in
    // use again.
    EXPECT_EQ(store.active(), other);
    EXPECT_EQ(store.profiles(), QList{other});
}

TEST_F(ModelSectionsTest, AFailureOffersTheRightWayBack)
{
    // Both downloads arrive damaged. The message is the same, but the search model offers "retry"
    // while the local AI goes back to its first download button.
    files.corrupt = true;
    SearchModelSection searchSection(services());
    LocalAISection localSection(services());
    searchSection.act();
    localSection.act();
    ASSERT_TRUE(waitFor([&] { return is(search, StateKind::failed) && is(chat, StateKind::failed); }));
    const QString text = u"下载的模型文件不完整或被改动过，已删掉。请重新下载。"_s;
    EXPECT_EQ(shown(searchSection), (Shown{text, u"danger"_s, u"retry"_s, u"重新下载"_s, false}));
    EXPECT_EQ(shown(localSection), (Shown{text, u"danger"_s, u"download"_s, u"下载（约 2.7 GB）"_s, false}));

    files.corrupt = false;
    // The same section recovers from the failed state once the server sends good data.
    searchSection.act();
    ASSERT_TRUE(waitFor([&] { return is(search, StateKind::ready); }));
    // Ready is the last step here: unlike the local AI, the search model has nothing to activate.
    EXPECT_EQ(shown(searchSection), (Shown{u"已下载"_s, u"brand"_s, QString(), QString(), true}));
    EXPECT_EQ(searchSection.deleteMessage(), u"会腾出约 640 MB 空间。「问所有录音」会改回只按字词找。"_s);
    EXPECT_FALSE(store.active()) << "the search model is no service";
}

TEST_F(ModelSectionsTest, LittleMemoryAndAMissingServerAreSaid)
{
    const QString warning = u"这台电脑的内存是 8 GB 或更少：本机 AI 可以用，但会比较慢，写总结时其他程序也可能变卡。"_s;
    // The limit is 8 GiB inclusive: 8 × 1024³ = 8,589,934,592 bytes warns and one byte more does
    // not. Zero gives no warning, although it is below the limit.
    const std::pair<qint64, bool> cases[] = {
        {8'589'934'592, true}, {8'589'934'593, false}, {4'000'000'000, true}, {0, false}};
    for (const auto& [bytes, warned] : cases) {
        memory = bytes;
        // A new section for each case, built after the memory size is set.
        EXPECT_EQ(LocalAISection(services()).note(), warned ? warning : QString()) << bytes;
    }
    EXPECT_EQ(SearchModelSection(services()).note(), QString());

    // Plenty of memory, so the note can only be about the missing server.
    memory = 32'000'000'000;
    serverFound = false;
    EXPECT_TRUE(LocalAISection(services()).note().startsWith(u"本机 AI 组件 llama-server 没有安装。"_s));
    EXPECT_TRUE(SearchModelSection(services()).note().startsWith(u"本机 AI 组件 llama-server 没有安装。"_s));
}
