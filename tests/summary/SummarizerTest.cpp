/*
 * Runs Summarizer against a scripted model peer and checks both what it sends and what it reports
 * back. The tests of the fixture run once for each of the two dialects; the title test needs no
 * peer. A short recording goes out as one request, while a long one is split into parts that are
 * sent in batches of three and then merged by a last request. The local summarize helper gathers
 * progress, streamed texts, result and error in one Outcome, and the peer's list of exchanges
 * shows the order and overlap of the requests.
 */
#include "summary/Summarizer.h"

#include "ai/LLMError.h"
#include "library/TranscriptTexts.h"
#include "summary/Marks.h"
#include "summary/Prompts.h"
#include "summary/SummaryError.h"
#include "support/Await.h"
#include "support/ModelPeer.h"
#include "support/ModelRequests.h"
#include "support/TempHome.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using Kind = ProviderProfile::Kind;
using Progress = Summarizer::Progress;

namespace {

// What one call left behind. Either error is set and result stays empty, or error is null and
// result holds the summary; progress and texts keep whatever arrived before a failure.
struct Outcome {
    std::vector<Progress> progress;
    QStringList texts;
    QString result;
    std::exception_ptr error;
};

// Passes an empty outline, so prompts built for comparison must use an empty one too. The
// callbacks write into run by reference, which holds because await finishes before run is
// returned.
Outcome summarize(const Summarizer& s, const std::vector<TranscriptParagraph>& paragraphs, double duration,
              const std::vector<Mark>& marks = {}, const QStringList& terms = {})
{
    Outcome run;
    // The exception is stored instead of passed on, so that a test can still look at the progress
    // made before the failure.
    try {
        run.result = await(s.summarize(
            paragraphs, duration, terms, marks, QString(), [&](const Progress& p) { run.progress.push_back(p); },
            [&](const QString& t) { run.texts.append(t); }));
    } catch (...) {
        run.error = std::current_exception();
    }
    return run;
}

// Seven parts of two long paragraphs each for a budget of 2000 tokens.
std::vector<TranscriptParagraph> sevenParts()
{
    // Paragraph i runs from 100·i to 100·i + 90 s, leaving gaps of 10 s, and the last ends at
    // 1390. Part 1 therefore spans 0 to 190, part 2 200 to 390 and part 3 400 to 590; the expected
    // stamps and the place of the boundary mark rest on these numbers.
    std::vector<TranscriptParagraph> out;
    for (int i = 0; i < 14; ++i)
        out.push_back({i * 100.0, i * 100.0 + 90, QString(1300, QChar(u'甲' + i))});
    return out;
}

// Tells whether the stored exception is an E or derived from it. The pointer must not be null,
// since rethrowing a null one is undefined, so callers assert that there is an error first.
template <class E>
bool threw(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

class SummarizerTest : public ::testing::TestWithParam<Kind> {
protected:
    TempHome home;
};

INSTANTIATE_TEST_SUITE_P(Dialects, SummarizerTest, ::testing::Values(Kind::openAICompatible, Kind::anthropic));

TEST_P(SummarizerTest, OneRequestStreamsTheSummary)
{
    const QString answer = u"# 讲座笔记的三层结构\n\n## 一句话总结\n笔记要分层。"_s;
    ModelPeer peer([&](const ModelExchange&) { return ModelAnswer::of(answer); });
    Summarizer s(LLMClient(peer.profile(GetParam()), {}), SummaryTemplate::talk());
    const std::vector<TranscriptParagraph> paragraphs = {{0, 10, u"大家好。"_s}, {12, 30, u"今天讲笔记。"_s}};
    const std::vector<Mark> marks = {{5, u"开场"_s, MarkKind::key}};
    // 754 s is 12 min 34 s, the length expected in the prompt below.
    const Outcome run = summarize(s, paragraphs, 754, marks, {u"笔记"_s});
    ASSERT_FALSE(run.error);
    EXPECT_EQ(run.result, answer);
    // The last streamed text is the whole answer, not just its final piece.
    EXPECT_EQ(run.texts.last(), answer);
    EXPECT_EQ(run.progress.front(), Progress{});  // writing, straight away without deep thinking
    ASSERT_EQ(peer.exchanges().size(), 1u);
    const ModelExchange& sent = peer.exchanges()[0];
    EXPECT_EQ(sent.dialect, GetParam());
    EXPECT_EQ(sent.system, Prompts::systemPrompt(WriteLanguage::zh));
    // Rebuilt from the same inputs. The language was never set on the summarizer, so this also
    // fixes Chinese as the default.
    EXPECT_EQ(sent.user, Prompts::singlePrompt(SummaryTemplate::talk().instruction, u"12:34"_s, QString(),
                                               Marks::section(marks, false), {u"笔记"_s},
                                               Transcript::stampedLines(paragraphs), false));
    EXPECT_FALSE(sent.thinking);
}

TEST_P(SummarizerTest, ThinkingIsReportedEveryTwoHundredCharacters)
{
    ModelPeer peer([](const ModelExchange&) {
        ModelAnswer a = ModelAnswer::of(u"# Title\n\nBody."_s);
        // The running totals are 150, 250 and 550. The first is under 200 and goes unreported; 250
        // is reported, and so is 550, being 300 further on. The entry with 0 comes before any
        // reasoning has arrived.
        a.reasoning = {QString(150, u'r'), QString(100, u'r'), QString(300, u'r')};
        return a;
    });
    ProviderProfile profile = peer.profile(GetParam());
    profile.deepThinking = true;
    Summarizer s(LLMClient(profile, {}), SummaryTemplate::talk());
    // Set after construction and before the call; it switches the system prompt and the template's
    // instruction to English.
    s.language = WriteLanguage::en;
    const Outcome run = summarize(s, {{0, 5, u"Hello everyone."_s}}, 5);
    ASSERT_FALSE(run.error);
    const std::vector<Progress> expected = {{Progress::Kind::thinking, 0, 0, 0},
                                            {Progress::Kind::thinking, 0, 0, 250},
                                            {Progress::Kind::thinking, 0, 0, 550},
                                            {}};
    EXPECT_EQ(run.progress, expected);
    // A generic chat-completions model takes no reasoning switch; messages ask for thinking.
    EXPECT_EQ(peer.exchanges()[0].thinking, GetParam() == Kind::anthropic);
    EXPECT_EQ(peer.exchanges()[0].system, Prompts::systemPrompt(WriteLanguage::en));
    EXPECT_TRUE(peer.exchanges()[0].user.startsWith(SummaryTemplate::talk().instructionFor(true)));
}

TEST_P(SummarizerTest, LongRecordingsGoPartByPartThreeAtATime)
{
    // Part 1 answers last within its batch: the merge still lists the notes in part order.
    ModelPeer peer([](const ModelExchange& e) {
        // partOf gives 0 for a request that is not about a part, which here is the merge.
        const int part = partOf(e.user);
        if (part == 0)
            return ModelAnswer::of(u"# 合并后的总结"_s);
        ModelAnswer a = ModelAnswer::of(u"第 "_s + QString::number(part) + u" 部分的笔记"_s);
        a.delayMs = part == 1 ? 150 : 20;
        return a;
    });
    ProviderProfile profile = peer.profile(GetParam());
    profile.contextTokens = 4000;  // a budget of 2000 tokens
    Summarizer s(LLMClient(profile, {}), SummaryTemplate::talk());
    // A mark 20 s after part 2's end (part 3 starts 10 s after that end) goes to both parts.
    const std::vector<Mark> marks = {{390 + 20, u"边界上的标记"_s, MarkKind::quote}};
    const Outcome run = summarize(s, sevenParts(), 1390, marks);
    ASSERT_FALSE(run.error);
    EXPECT_EQ(run.result, u"# 合并后的总结"_s);

    // The count starts at 0 of 7, before any part has been answered, and goes up by one for each
    // finished part.
    std::vector<Progress> parts(run.progress.begin(), run.progress.begin() + 8);
    for (int i = 0; i <= 7; ++i)
        EXPECT_EQ(parts[size_t(i)], (Progress{Progress::Kind::part, i, 7, 0}));
    EXPECT_EQ(run.progress.back(), Progress{});

    ASSERT_EQ(peer.exchanges().size(), 8u);
    EXPECT_EQ(peer.maxInFlight(), 3);
    // Seven parts make batches of 3, 3 and 1, and the merge runs alone. The number in flight
    // therefore starts again from 0 at the first, fourth, seventh and eighth request.
    const int expectedBefore[] = {0, 1, 2, 0, 1, 2, 0, 0};  // a batch starts once the one before it is done
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(peer.exchanges()[i].inFlightBefore, expectedBefore[i]) << i;
    for (size_t i = 0; i < 7; ++i) {
        const QString& user = peer.exchanges()[i].user;
        EXPECT_EQ(partOf(user), int(i) + 1);
        // The mark at 410 s lies far from part 1, which ends at 190, and from part 4, which starts
        // at 600, so only the indexes 1 and 2 may contain it.
        EXPECT_EQ(user.contains(u"边界上的标记"_s), i == 1 || i == 2) << i;
        EXPECT_FALSE(peer.exchanges()[i].thinking);
    }
    // Part 1 ends at 190 s, hence 00:03:10.
    EXPECT_TRUE(peer.exchanges()[0].user.startsWith(u"下面是一段长录音的第 1/7 部分（00:00:00–00:03:10）。"_s));
    QStringList notes;
    for (int i = 1; i <= 7; ++i)
        notes.append(u"第 "_s + QString::number(i) + u" 部分的笔记"_s);
    // The merge gets every mark and the length of the whole recording: 1390 s is 23:10.
    EXPECT_EQ(peer.exchanges()[7].user,
              Prompts::mergePrompt(SummaryTemplate::talk(), notes, u"23:10"_s, marks, QString(), false));
}

TEST_P(SummarizerTest, AFailedPartEndsTheWholeCall)
{
    ModelPeer peer([](const ModelExchange& e) {
        // Part 2 fails at once while its neighbours take 400 ms, so the error arrives before any
        // part is finished. With quicker neighbours the progress count below could differ from run
        // to run.
        if (partOf(e.user) == 2) {
            ModelAnswer a = ModelAnswer::of(u"overloaded"_s);
            a.status = 500;
            a.delayMs = 0;
            return a;
        }
        ModelAnswer slow = ModelAnswer::of(u"笔记"_s);
        slow.delayMs = 400;
        return slow;
    });
    ProviderProfile profile = peer.profile(GetParam());
    profile.contextTokens = 4000;
    Summarizer s(LLMClient(profile, {}), SummaryTemplate::talk());
    const Outcome run = summarize(s, sevenParts(), 1390);
    ASSERT_TRUE(run.error);
    EXPECT_TRUE(threw<LLMError>(run.error));
    // Three requests also mean that the failed one was not sent again by this call.
    EXPECT_EQ(peer.exchanges().size(), 3u);  // no later batch, no merge
    EXPECT_EQ(run.progress.size(), 1u);      // part(0, 7) only
}

TEST_P(SummarizerTest, CutOffOrEmptyRepliesAreNoSummary)
{
    // One scripted run: part answers the requests about a part, final answers the merge or the
    // single request. A short recording sends no part request, so its part answer goes unused.
    struct Case {
        const char* what;
        bool longRecording;
        ModelAnswer part;
        ModelAnswer final;
        bool cutOff;  // else empty
    };
    // The text is not blank, so only the cut-off flag can make this reply fail.
    ModelAnswer cut = ModelAnswer::of(u"# 写到一半"_s);
    cut.cutOff = true;
    const Case cases[] = {
        {"final cut off", false, ModelAnswer::of(QString()), cut, true},
        {"part cut off", true, cut, ModelAnswer::of(u"# 总结"_s), true},
        {"blank part", true, ModelAnswer::of(u" \n "_s), ModelAnswer::of(u"# 总结"_s), false},
        {"blank summary", false, ModelAnswer::of(QString()), ModelAnswer::of(u"\n\n"_s), false},
    };
    for (const Case& c : cases) {
        ModelPeer peer([&](const ModelExchange& e) { return partOf(e.user) ? c.part : c.final; });
        ProviderProfile profile = peer.profile(GetParam());
        // Set for the short recording as well; its one small paragraph still fits into a single
        // request.
        profile.contextTokens = 4000;
        Summarizer s(LLMClient(profile, {}), SummaryTemplate::talk());
        const Outcome run = c.longRecording ? summarize(s, sevenParts(), 1390) : summarize(s, {{0, 5, u"你好。"_s}}, 5);
        ASSERT_TRUE(run.error) << c.what;
        // The two failures have different types: a reply that was cut off gives SummaryError, a
        // blank one LLMError. This holds for a part as well as for the final text.
        if (c.cutOff)
            EXPECT_TRUE(threw<SummaryError>(run.error)) << c.what;
        else
            EXPECT_TRUE(threw<LLMError>(run.error)) << c.what;
        // A half-written summary must not be handed over as a result.
        EXPECT_TRUE(run.result.isEmpty()) << c.what;
    }
}

TEST(Summarizer, Titles)
{
    // A heading of the second level is passed over, and the search goes on to the next line.
    EXPECT_EQ(Summarizer::title(u"## 摘要\n# 标题\n正文"_s), u"标题"_s);
    EXPECT_EQ(Summarizer::title(u"\n\n  \t# 空格  \n"_s), u"空格"_s);
    // The fourth line is too late, while the case above still finds its title on the third.
    EXPECT_FALSE(Summarizer::title(u"一\n二\n三\n# 第四行"_s));
    // The space after the hash sign is required, and a heading with nothing but blanks after it
    // gives no title.
    EXPECT_FALSE(Summarizer::title(u"#标题"_s));
    EXPECT_FALSE(Summarizer::title(u"# \t\n正文"_s));
    // Chinese is cut at 40 characters and Latin text at 80, which is the same width if a Chinese
    // character counts as two.
    EXPECT_EQ(Summarizer::title(u"# "_s + QString(50, u'题')), QString(40, u'题'));
    EXPECT_EQ(Summarizer::title(u"# "_s + QString(100, u't')), QString(80, u't'));
}
