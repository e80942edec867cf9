/*
 * Runs TranscriptCleaner against a scripted model peer and a real session store in a temporary
 * home. A long transcript first gets one request that collects terms and names, then its blocks
 * are proofread in waves of four. Replies are saved in the session's cleaned state, which later
 * runs build on, so the tests look at the store as well as at the requests. Paragraphs left out
 * and failed requests are tried again up to a limit, and live text is sent only once enough of it
 * has settled.
 */
#include "summary/TranscriptCleaner.h"

#include "core/AppLog.h"
#include "library/SessionStore.h"
#include "library/TranscriptTexts.h"
#include "library/TranscriptTime.h"
#include "summary/Cleanup.h"
#include "support/Await.h"
#include "support/ModelPeer.h"
#include "support/ModelRequests.h"
#include "support/TempHome.h"

#include <QRegularExpression>

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Six paragraphs of 200 characters make one block; every one mishears 张三.
std::vector<TranscriptParagraph> transcript(int blocks)
{
    // Three characters of misheard name and speaker plus 197 of filler make 200, so a block comes
    // to 1200. Starts are 10 s apart, which gives the stamps and the log lines their round times.
    std::vector<TranscriptParagraph> out;
    for (int i = 0; i < blocks * 6; ++i)
        out.push_back({i * 10.0, i * 10.0 + 8, u"章三说"_s + QString(197, QChar(u'一' + i % 50))});
    return out;
}

QString log()
{
    // Lines may still be waiting to be written, so they are flushed before the file is read.
    AppLog::flush();
    return QString::fromUtf8(readFile(AppLog::folder() + u"/orlatch.log"_s));
}

}  // namespace

// Holds one session per test. A test can make its cleaner after preparing the store, and run it
// more than once on the same session.
class TranscriptCleanerTest : public ::testing::Test {
protected:
    std::shared_ptr<TranscriptCleaner> make(ModelPeer& peer)
    {
        // The first input's text goes in front of each block's prompt, and the second's words are
        // offered both to the term pass and to the blocks.
        auto cleaner = std::make_shared<TranscriptCleaner>(
            meta.id, LLMClient(peer.profile(ProviderProfile::Kind::openAICompatible), {}), store,
            TranscriptCleaner::Inputs{[] { return u"已知的识别错误（左边一律改成右边）：章三 → 张三\n\n"_s; },
                                      [] { return QStringList{u"Orlatch"_s}; }});
        // Shortens the waits between tries, which would otherwise slow down the tests with
        // retries.
        cleaner->retryUnit = 5ms;
        return cleaner;
    }

    // Runs to the end and returns the progress calls in order. The corrected paragraphs are copied
    // out only if the caller passes a place for them.
    std::vector<std::pair<int, int>> run(TranscriptCleaner& cleaner, const std::vector<TranscriptParagraph>& paragraphs,
                                         std::vector<TranscriptParagraph>* result = nullptr)
    {
        std::vector<std::pair<int, int>> progress;
        auto out = await(cleaner.run(paragraphs, [&](int done, int total) { progress.emplace_back(done, total); }));
        if (result)
            *result = out;
        return progress;
    }

    // The order of these three members matters, as they are built from top to bottom: the store
    // needs the home's path, and the session is created in the store.
    TempHome home;
    SessionStore store{home.path(u"Orlatch/Sessions"_s)};
    SessionMeta meta = store.create(RecordingKind::online, u"zh-CN"_s);
};

TEST_F(TranscriptCleanerTest, NineBlocksInWavesOfFour)
{
    ModelPeer peer([](const ModelExchange& e) {
        if (isTermPass(e))
            return ModelAnswer::of(u"术语：张三、论语\n人名：张三←章三"_s);
        return ModelAnswer::of(corrected(e.user));
    });
    auto cleaner = make(peer);
    const auto paragraphs = transcript(9);
    std::vector<TranscriptParagraph> result;
    const auto progress = run(*cleaner, paragraphs, &result);

    std::vector<std::pair<int, int>> expected;
    // Only blocks are counted. The term pass adds no step, so the total is 9 although ten requests
    // are sent.
    for (int i = 0; i <= 9; ++i)
        expected.emplace_back(i, 9);
    EXPECT_EQ(progress, expected);
    ASSERT_EQ(peer.exchanges().size(), 10u);
    EXPECT_TRUE(isTermPass(peer.exchanges()[0]));
    EXPECT_EQ(peer.exchanges()[0].system, Cleanup::systemPrompt());
    EXPECT_EQ(peer.exchanges()[0].user, Cleanup::termPrompt(Transcript::stampedLines(paragraphs), {u"Orlatch"_s}));
    EXPECT_EQ(peer.maxInFlight(), 4);
    // First the term pass alone, then waves of 4, 4 and 1. Each wave starts from 0 in flight, so
    // it waits for the whole wave before it.
    const int before[] = {0, 0, 1, 2, 3, 0, 1, 2, 3, 0};
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(peer.exchanges()[i].inFlightBefore, before[i]) << i;
    // The first wave knows the term pass's terms and names; nothing is proofread before it.
    const std::vector<TranscriptParagraph> first(paragraphs.begin(), paragraphs.begin() + 6);
    EXPECT_EQ(peer.exchanges()[1].user,
              u"已知的识别错误（左边一律改成右边）：章三 → 张三\n\n"_s +
                  Cleanup::blockPrompt(first, {u"张三"_s, u"论语"_s}, std::nullopt, {u"Orlatch"_s}, {u"张三←章三"_s}));
    // The last wave sees the paragraphs before it as context.
    EXPECT_TRUE(peer.exchanges()[9].user.contains(u"上一段的结尾（只作理解上下文用，不要输出）："_s));

    const auto saved = store.cleaned(meta.id);
    ASSERT_TRUE(saved);
    // Nine blocks of six paragraphs.
    EXPECT_EQ(saved->paragraphs.size(), 54u);
    EXPECT_EQ(saved->terms, (QStringList{u"张三"_s, u"论语"_s}));
    EXPECT_EQ(saved->names, QStringList{u"张三←章三"_s});
    EXPECT_EQ(saved->models, QStringList{u"test-model"_s});
    ASSERT_EQ(result.size(), 54u);
    for (const TranscriptParagraph& p : result)
        EXPECT_TRUE(p.text.startsWith(u"张三说"_s));
    EXPECT_EQ(cleaner->lastOutcome().failed, 0);

    // Everything is done now: the next run asks nothing and reports nothing.
    EXPECT_TRUE(run(*cleaner, paragraphs).empty());
    EXPECT_EQ(peer.exchanges().size(), 10u);
}

TEST_F(TranscriptCleanerTest, LeftOutParagraphsAreAskedAgain)
{
    const auto paragraphs = transcript(1);  // one block: no term pass
    // The starts are 20 and 40 s. These stamps tell the scripted reply which paragraphs to leave
    // out.
    const QString at20 = Transcript::stamp(paragraphs[2].start), at40 = Transcript::stamp(paragraphs[4].start);
    ModelPeer peer([&](const ModelExchange& e) {
        // The list already includes the request being answered, so the first one sees 1. It leaves
        // out two paragraphs, the second leaves out one, and the third answers in full.
        const auto asked = peer.exchanges().size();
        return ModelAnswer::of(
            corrected(e.user, asked == 1 ? QSet<QString>{at20, at40} : asked == 2 ? QSet<QString>{at40} : QSet<QString>{}));
    });
    auto cleaner = make(peer);
    run(*cleaner, paragraphs);
    ASSERT_EQ(peer.exchanges().size(), 3u);
    // Only the missing paragraphs are sent again, not the whole block.
    EXPECT_TRUE(peer.exchanges()[1].user.endsWith(Transcript::stampedLines({paragraphs[2], paragraphs[4]})));
    EXPECT_TRUE(peer.exchanges()[2].user.endsWith(Transcript::stampedLines({paragraphs[4]})));
    // Each line names where the list it tried starts, not where the gap starts.
    const QString text = log();
    EXPECT_TRUE(text.contains(u"proofreading: 2 paragraphs from 0.0s not covered (try 1)"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"proofreading: 1 paragraphs from 20.0s not covered (try 2)"_s)) << text.toStdString();
    EXPECT_EQ(store.cleaned(meta.id)->paragraphs.size(), 6u);
}

TEST_F(TranscriptCleanerTest, ABlockIsGivenUpAfterThreeFailures)
{
    ModelPeer peer([](const ModelExchange&) {
        ModelAnswer a = ModelAnswer::of(u"busy"_s);
        a.status = 503;
        return a;
    }, 0);
    auto cleaner = make(peer);
    const auto paragraphs = transcript(1);
    std::vector<TranscriptParagraph> result;
    run(*cleaner, paragraphs, &result);
    // Three tries in one run, then the block is given up; the run still ends normally and returns
    // the raw text.
    EXPECT_EQ(peer.exchanges().size(), 3u);
    EXPECT_EQ(result, paragraphs);  // raw
    const QString text = log();
    for (int attempt = 1; attempt <= 3; ++attempt)
        EXPECT_TRUE(text.contains(u"proofreading failed for a block at 0.0s (try "_s + QString::number(attempt) + u"): "_s));
    EXPECT_EQ(cleaner->lastOutcome().blocks, 1);
    EXPECT_EQ(cleaner->lastOutcome().failed, 1);
    // The last error keeps the status, so a caller can tell why blocks are missing.
    EXPECT_TRUE(cleaner->lastOutcome().lastError.contains(u"503"_s));
    EXPECT_FALSE(store.cleaned(meta.id));  // nothing answered, nothing saved

    // The next run sends them again.
    peer.setScript([](const ModelExchange& e) { return ModelAnswer::of(corrected(e.user)); });
    run(*cleaner, paragraphs);
    // One more request is enough. The three failures of the earlier run do not count against this
    // one, and its outcome starts afresh.
    EXPECT_EQ(peer.exchanges().size(), 4u);
    EXPECT_EQ(cleaner->lastOutcome().failed, 0);
}

TEST_F(TranscriptCleanerTest, TermsAlreadyKnownSkipTheTermPass)
{
    CleanupState known;
    // Saved before the cleaner is made, so that it finds the terms when it starts.
    known.terms = {u"论语"_s};
    store.saveCleaned(known, meta.id);
    ModelPeer peer([](const ModelExchange& e) { return ModelAnswer::of(corrected(e.user)); });
    auto cleaner = make(peer);
    run(*cleaner, transcript(2));
    // Two blocks and nothing else: the known term takes the place of the term pass.
    ASSERT_EQ(peer.exchanges().size(), 2u);
    EXPECT_FALSE(isTermPass(peer.exchanges()[0]));
    // What is learned during the run is appended behind the terms already known.
    EXPECT_EQ(cleaner->state().terms, (QStringList{u"论语"_s, u"张三"_s}));
}

TEST_F(TranscriptCleanerTest, LiveProofreadingWaitsForEnoughSettledText)
{
    ModelPeer peer([](const ModelExchange& e) { return ModelAnswer::of(corrected(e.user)); });
    auto cleaner = make(peer);
    std::vector<TranscriptParagraph> live;
    for (int i = 0; i < 7; ++i)  // 6 × 183 = 1098 settled characters, the 7th still growing
        live.push_back({i * 10.0, i * 10.0 + 8, QString(183, u'字')});
    // The last paragraph may still change, so its 5000 characters do not count. If they did, the
    // first call would start a request.
    live.back().text = QString(5000, u'长');
    cleaner->feedLive(live);
    EXPECT_FALSE(cleaner->isLive());
    // Goes in before the growing paragraph and so counts as settled: 1098 + 152 = 1250. The two
    // calls place the threshold above 1098 and at no more than 1250.
    live.insert(live.end() - 1, TranscriptParagraph{65, 68, QString(152, u'多')});  // 1250 settled
    cleaner->feedLive(live);
    EXPECT_TRUE(cleaner->isLive());
    cleaner->feedLive(live);  // while it runs: nothing more
    // feedLive returns while the request is still running, so the peer and the store are checked
    // only after it has ended.
    EXPECT_TRUE(waitUntil([&] { return !cleaner->isLive(); }));
    ASSERT_EQ(peer.exchanges().size(), 1u);
    EXPECT_FALSE(peer.exchanges()[0].user.contains(u"长长长"_s));  // the last paragraph is never sent
    // The seven settled paragraphs are saved; the growing one is not among them.
    EXPECT_EQ(store.cleaned(meta.id)->paragraphs.size(), 7u);
}
