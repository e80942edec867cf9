// The ask page's view model over a central model in a temporary library, the
// real ask jobs, a language-model service, the embedding stand-in and the
// search model's download on 127.0.0.1.

#include "AskFixture.h"

#include "ask/AskAllJobs.h"
#include "core/L10n.h"
#include "support/CanaryLibrary.h"
#include "support/CanaryViews.h"
#include "support/FindNamed.h"
#include "ui/ask/AskAllPane.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace askfixture;

namespace {

// Shares the makers of history entries and a reader of model rows. The tests change the ask state
// or drive the page, then compare what its row models and texts show.
class AskPaneTest : public AskFixture {
protected:
    // An entry of the history as the ask jobs would have saved it.
    static AskAllEntry entry(const QString& question, const QString& answer, int minutesAgo,
                             std::vector<AskAllHit> hits = {}, std::vector<AskSource> sources = {})
    {
        // The time is counted back from now, so entries need different minutesAgo to stand in a
        // clear order. Question and time together name an entry when an error is tied to it.
        return {question, answer, QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo).addMSecs(-123),
                std::move(sources), std::move(hits), u"全部录音"_s, std::nullopt};
    }
    static std::vector<AskAllHit> hitsOf(const QString& id, int count)
    {
        // The quotes are one minute apart and numbered from 0: three of them stand at 0, 60 and
        // 120 s.
        std::vector<AskAllHit> out;
        for (int i = 0; i < count; ++i)
            out.push_back({id, 60.0 * i, u"第 %1 段原话"_s.arg(i)});
        return out;
    }
    static QVariant at(QAbstractItemModel& rows, int row, const char* role)
    {
        const QHash<int, QByteArray> names = rows.roleNames();
        // Looks the role's number up by its name. A name the model lacks gives 0, the display
        // role, so a misspelt role shows up as a wrong value and not as an error.
        return rows.data(rows.index(row, 0), names.key(role));
    }
};

}  // namespace

TEST_F(AskPaneTest, ScopeChipsStandForTheirScopes)
{
    // The scopes are built from now and read back with today, so both are taken once and shared by
    // the whole table.
    const QDate today = QDate::currentDate();
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        AskScope scope;
        AskRange range;
    } readBack[] = {
        {AskScope::all(), {AskRange::Kind::all, {}}},
        {AskScope::lastDays(7, now), {AskRange::Kind::last7, {}}},
        {AskScope::lastDays(30, now), {AskRange::Kind::last30, {}}},
        {AskScope::lastDays(8, now), {AskRange::Kind::custom, {}}},  // set yesterday as the last 7 days
        {AskScope{std::nullopt, std::nullopt, u"产品课"_s}, {AskRange::Kind::series, u"产品课"_s}},
        {AskScope::days(today.addDays(-3), today), {AskRange::Kind::custom, {}}},
        {AskScope{std::nullopt, today.startOfDay(), std::nullopt}, {AskRange::Kind::custom, {}}},
    };
    // rangeFor() gets no more than the scope and today's date. A window starting eight days back
    // therefore can't be told from dates picked by hand, and neither can an open end.
    for (const auto& c : readBack)
        EXPECT_EQ(AskAllPane::rangeFor(c.scope, today), c.range) << askAllScopeLabel(c.scope).toStdString();

    const QDate march5(2025, 3, 5);
    // A single day picked at both ends covers that whole day: the scope ends at the start of 6
    // March, the first moment no longer included.
    const AskScope custom = AskAllPane::scopeFor({AskRange::Kind::custom, {}}, march5, march5, now);
    EXPECT_EQ(custom.from, march5.startOfDay());
    EXPECT_EQ(custom.to, QDate(2025, 3, 6).startOfDay());
    EXPECT_EQ(custom.series, std::nullopt);
    // The two dates passed along are ignored for the fixed ranges and for a series; they matter to
    // the custom range alone.
    EXPECT_EQ(AskAllPane::scopeFor({AskRange::Kind::last7, {}}, march5, march5, now), AskScope::lastDays(7, now));
    EXPECT_EQ(AskAllPane::scopeFor({AskRange::Kind::series, u"读书会"_s}, march5, march5, now),
              (AskScope{std::nullopt, std::nullopt, u"读书会"_s}));
}

TEST_F(AskPaneTest, TheChipRowPicksScopesAndCustomDates)
{
    // One recording every two days puts the twelve at 0 to 22 days back. Numbers 10 and 11 repeat
    // the first two topics.
    seedLibrary(12);
    AppModel& m = makeModel();
    AskAllPane& p = pane(m);
    p.appear();
    // A star marks a selected chip, so one comparison checks labels, order and selection together.
    const auto labels = [&] {
        QStringList out;
        for (const auto& c : p.chips()->chips())
            out.append(c.label + (c.selected ? u"*"_s : QString()));
        return out;
    };
    // The series chips stand between the fixed ranges and the custom one, which makes the custom
    // chip index 5 here.
    EXPECT_EQ(labels(), (QStringList{u"全部录音*"_s, u"最近 7 天"_s, u"最近 30 天"_s, u"产品课"_s, u"AI Weekly"_s,
                                     u"自选日期…"_s}));
    EXPECT_EQ(p.countText(), u"12 条录音"_s);
    EXPECT_EQ(p.scopeCountText(), u"这个范围里有 12 条录音"_s);

    // The chips set the state's scope; the count follows (one recording every two days).
    const struct {
        int chip;
        QString selected;
        int covered;
    } picks[] = {{1, u"最近 7 天"_s, 4}, {2, u"最近 30 天"_s, 12}, {3, u"产品课"_s, 4}, {0, u"全部录音"_s, 12}};
    // Seven days reach the recordings at 0, 2, 4 and 6 days, so four; thirty days reach all
    // twelve. The series 产品课 has numbers 0, 2, 4 and 10. Ending on chip 0 puts the scope back to
    // the whole library for the steps below.
    for (const auto& pick : picks) {
        p.chooseChip(pick.chip);
        EXPECT_TRUE(labels().contains(pick.selected + u'*')) << pick.selected.toStdString();
        EXPECT_EQ(p.scopeCountText(), u"这个范围里有 %1 条录音"_s.arg(pick.covered)) << pick.selected.toStdString();
    }
    EXPECT_TRUE(m.askAllState()->scope().isAll());

    // The custom chip only opens the dates; closing them without "好" changes nothing.
    QSignalSpy rowsMoved(p.chips(), &QAbstractItemModel::rowsInserted);
    p.chooseChip(5);
    EXPECT_TRUE(p.pickingDates());
    EXPECT_TRUE(m.askAllState()->scope().isAll());
    const QDate today = QDate::currentDate();
    // Before anything is picked the dates span the last thirty days up to today.
    EXPECT_EQ(p.customFrom(), today.addDays(-30));
    EXPECT_EQ(p.customTo(), today);
    // The first argument chooses the end: true is the start date, false the end date. Text in the
    // form dateText() writes is accepted; anything unreadable is refused and reported by the
    // return value.
    EXPECT_TRUE(p.setCustomDate(true, p.dateText(today.addDays(-6))));
    EXPECT_FALSE(p.setCustomDate(false, u"not a date"_s));
    p.setCustomTo(today.addDays(-9));  // before "从": held at it
    EXPECT_EQ(p.customTo(), today.addDays(-6));
    // Stepping is relative: from six days ago, six days forward is today.
    p.stepCustomDate(false, 6);
    EXPECT_EQ(p.customTo(), today);
    // Closing drops the choice of scope but not the dates themselves; they are still there when
    // the chip is opened again below.
    p.setPickingDates(false);
    EXPECT_TRUE(m.askAllState()->scope().isAll());
    EXPECT_EQ(labels().last(), u"自选日期…"_s);

    p.chooseChip(5);
    // This is the step that moves the picked dates into the state's scope.
    p.applyCustomDates();
    EXPECT_FALSE(p.pickingDates());
    EXPECT_EQ(m.askAllState()->scope(), AskScope::days(today.addDays(-6), today));
    // The label names both picked days, although the scope itself ends at the start of the day
    // after.
    EXPECT_EQ(labels().last(), HitRows::dayText(today.addDays(-6).startOfDay()) + u'–'
                                   + HitRows::dayText(today.startOfDay()) + u'*');
    // The range starts six days back and includes that day, so it holds the recordings at 0, 2, 4
    // and 6 days.
    EXPECT_EQ(p.scopeCountText(), u"这个范围里有 4 条录音"_s);
    EXPECT_EQ(rowsMoved.count(), 0) << "the chips change in place";

    // Coming back: the chip follows the scope, the custom dates are the page's own again.
    AskAllPane& again = pane(m);
    // pane() has destroyed the former page by now, so p must not be used from here on. The scope
    // lives in the state and survives; the picked dates lived in the page and are back at their
    // defaults.
    again.appear();
    EXPECT_EQ(again.range(), (AskRange{AskRange::Kind::custom, {}}));
    EXPECT_EQ(again.customFrom(), today.addDays(-30));
}

TEST_F(AskPaneTest, TheQuestionIsSentTrimmedAndWaitsWhileAnotherRuns)
{
    seedLibrary(10);
    // The script answers the understanding prompt with an empty object and the answer prompt with
    // one citation of the fact at 200 s, under whatever R number the prompt gave that recording.
    connectChat([](const QString& user) {
        return isAnswer(user) ? u"专业版每月九十九元 [%1 00:03:20]。"_s.arg(labelOf(user, u"产品定价课"_s)) : u"{}"_s;
    });
    AppModel& m = makeModel();
    AskAllPane& p = pane(m);
    p.appear();
    // This wording appears once an AI service is available. Asking earlier could run the question
    // without the service.
    ASSERT_TRUE(waitFor([&] { return p.noteText().startsWith(u"范围选"_s); }));

    // Spaces and tabs alone count as no question, and submit() then starts no job.
    p.setQuestion(u"  \t "_s);
    EXPECT_FALSE(p.canAsk());
    p.submit();
    EXPECT_FALSE(m.askAllState()->job());

    p.setQuestion(u"  专业版每月多少钱？ "_s);
    EXPECT_TRUE(p.canAsk());
    p.submit();
    // The box is emptied as soon as the job exists, while the job holds the trimmed text.
    EXPECT_EQ(p.question(), QString());
    ASSERT_TRUE(p.jobShown());
    EXPECT_EQ(p.jobQuestion(), u"专业版每月多少钱？"_s);
    EXPECT_FALSE(p.clearShown());
    EXPECT_FALSE(p.emptyHintShown());

    // A second question while the first runs stays in the box.
    p.setQuestion(u"午睡多久？"_s);
    // canAsk() is false because of the running job, not because of the text. submit() checks the
    // same and leaves the box alone.
    EXPECT_FALSE(p.canAsk());
    p.submit();
    EXPECT_EQ(p.question(), u"午睡多久？"_s);

    // The found quotes show until the answer streams in, then the growing answer.
    QStringList texts;
    // Several changes may carry the same text, so a text is recorded when it differs from the one
    // before.
    QObject::connect(&p, &AskAllPane::jobChanged, [&] {
        if (texts.isEmpty() || texts.last() != p.jobText())
            texts.append(p.jobText());
    });
    ASSERT_TRUE(waitFor([&] { return p.jobHits()->count() > 0; }));
    EXPECT_LE(p.jobHits()->count(), AskAllPane::runningHitLimit);
    ASSERT_TRUE(waitFor([&] { return !p.jobShown(); }));
    // With a one-digit R number the answer has 24 characters, which the service sends as four
    // pieces of six, so the text is seen at several lengths.
    EXPECT_GT(texts.size(), 3) << "the answer grew bit by bit";
    ASSERT_EQ(p.history()->count(), 1);
    // The model's [R… 00:03:20] has become a link that shows the recording's title and 03:20 and
    // carries the address the page opens.
    EXPECT_TRUE(at(*p.history(), 0, "answer").toString().startsWith(u"专业版每月九十九元 [产品定价课 · 03:20](kest-open:"_s));
    EXPECT_TRUE(p.clearShown());
    // The waiting question is not sent by itself when the first ends; it merely becomes sendable.
    EXPECT_EQ(p.question(), u"午睡多久？"_s);
    EXPECT_TRUE(p.canAsk());
}

// A question is never lost: the box keeps it until the ask is taken.
TEST_F(AskPaneTest, TheBoxKeepsTheQuestionUntilTheAskIsTaken)
{
    seedLibrary(2);
    // Ask jobs that take no question.
    struct Refusing : AskJobs {
        // Returns without setting a job, which is how the page can tell that the question was not
        // taken.
        void askAll(AppModel&, const QString&) override {}
    };
    services.ask = std::make_shared<Refusing>();
    // make() and not makeModel(), because that would put the real ask jobs back into services.
    AppModel& m = make();
    AskAllPane& p = pane(m);
    p.appear();
    p.setQuestion(u"专业版每月多少钱？"_s);
    ASSERT_TRUE(p.canAsk());
    p.submit();
    EXPECT_FALSE(m.askAllState()->job());
    EXPECT_EQ(p.question(), u"专业版每月多少钱？"_s);
}

// A refused or failed ask shows its error under its own question, never under an
// older answer; a failed deep read shows it under its entry.
TEST_F(AskPaneTest, AFailureIsShownUnderItsOwnQuestion)
{
    // No chat service is connected here, so an ask that succeeds ends with found quotes and needs
    // no AI.
    seedLibrary(4);
    AppModel& m = makeModel();
    const auto state = m.askAllState();
    const AskAllEntry older = entry(u"旧问题"_s, u"旧答案"_s, 5);
    state->setEntries({older});
    AskAllPane& p = pane(m);
    p.appear();

    // Asked in a scope that holds no recording.
    state->setScope(AskScope{std::nullopt, std::nullopt, u"没有的系列"_s});
    // The series in the scope holds no recording, so the ask is accepted first and fails
    // afterwards.
    p.setQuestion(u"专业版每月多少钱？"_s);
    p.submit();
    // Taken and failed are two things: the box is already empty, and the text lives on in
    // failedQuestion().
    EXPECT_EQ(p.question(), QString()) << "taken";
    ASSERT_TRUE(waitFor([&] { return !state->job(); }));
    EXPECT_TRUE(p.failedShown());
    EXPECT_EQ(p.failedQuestion(), u"专业版每月多少钱？"_s);
    EXPECT_EQ(p.failedError(), u"这个范围里没有录音。换一个范围再问。"_s);
    EXPECT_EQ(p.errorText(), QString()) << "not above the older answer";
    EXPECT_EQ(at(*p.history(), 0, "error").toString(), QString());

    // Asked again in a scope with recordings: the failure goes, the question is answered.
    state->setScope(AskScope::all());
    // Asks the failed question again without the box, in the scope that is set now and not the one
    // it failed in.
    p.retryFailed();
    EXPECT_FALSE(p.failedShown());
    ASSERT_TRUE(waitFor([&] { return !state->job(); }));
    EXPECT_FALSE(p.failedShown());
    ASSERT_EQ(state->entries().size(), 2u);
    // The state keeps its entries oldest first, so the new one is at the back; the page's rows run
    // the other way.
    EXPECT_EQ(state->entries().back().question, u"专业版每月多少钱？"_s);

    // A deep read's failure belongs to its entry.
    state->setError(u"连不上 AI 接口。"_s, AskAllState::ErrorOwner{older.question, older.askedAt});
    EXPECT_FALSE(p.failedShown());
    EXPECT_EQ(p.errorText(), QString());
    // The older entry has moved to row 1, as the retried question now stands at row 0. The error
    // is matched by question and time, not by row.
    EXPECT_EQ(at(*p.history(), 1, "error").toString(), u"连不上 AI 接口。"_s);
    EXPECT_EQ(at(*p.history(), 0, "error").toString(), QString());

    // An error that names no question stays above the answers.
    state->setError(u"别的错误"_s);
    // Without an owner the error belongs to no row, so the page shows it in its general place and
    // the row from before loses its error.
    EXPECT_EQ(p.errorText(), u"别的错误"_s);
    EXPECT_EQ(at(*p.history(), 1, "error").toString(), QString());
}

TEST_F(AskPaneTest, AHandedOverQuestionIsAskedAtOnceOrWaitsInTheBox)
{
    seedLibrary(6);
    // Pieces 60 ms apart keep the first question running long enough for the second to be handed
    // over meanwhile.
    connectChat([](const QString& user) { return isAnswer(user) ? u"回答。"_s : u"{}"_s; }, 60);
    AppModel& m = makeModel();
    const auto state = m.askAllState();
    // Set before there is a page, as when the question comes from elsewhere in the program.
    state->setPending(u"午睡多久最合适？"_s);
    AskAllPane& p = pane(m);
    EXPECT_TRUE(state->pending()) << "nothing is taken before the page is on screen";
    // appear() is the moment a waiting question is taken; building the page is not enough.
    p.appear();
    EXPECT_FALSE(state->pending());
    ASSERT_TRUE(p.jobShown());
    EXPECT_EQ(p.jobQuestion(), u"午睡多久最合适？"_s);
    EXPECT_EQ(p.question(), QString()) << "the box is not touched";

    state->setPending(u"马拉松前怎么减量？"_s);
    // The state is cleared in both cases, asked or put in the box, so the same question can't be
    // taken twice.
    EXPECT_FALSE(state->pending());
    EXPECT_EQ(p.question(), u"马拉松前怎么减量？"_s) << "a question runs: the handed-over one waits in the box";
    ASSERT_TRUE(waitFor([&] { return !p.jobShown(); }));

    // No question runs now, so this one is asked directly and does not replace the text waiting in
    // the box.
    state->setPending(u"咖啡怎么烘？"_s);
    EXPECT_EQ(p.jobQuestion(), u"咖啡怎么烘？"_s);
    EXPECT_EQ(p.question(), u"马拉松前怎么减量？"_s);
    ASSERT_TRUE(waitFor([&] { return !p.jobShown(); }));

    // After this the page no longer takes handed-over questions until it appears again.
    p.disappear();
    state->setPending(u"下一次再问"_s);
    EXPECT_EQ(state->pending(), u"下一次再问"_s) << "off screen, it waits for the next visit";
}

TEST_F(AskPaneTest, TheHeaderShowsTheIndexAndSearchByMeaning)
{
    seedLibrary(3);
    AppModel& m = makeModel();
    const auto state = m.askAllState();
    AskAllPane& p = pane(m);
    EXPECT_EQ(p.countText(), u"3 条录音"_s);
    EXPECT_FALSE(p.meaningSearchOn()) << "the search model is not downloaded";
    EXPECT_EQ(p.searchCard()->face(), u"prompt"_s);

    // Downloaded, while the index computes its vectors: the progress, and not yet on.
    writeFile(spec.modelFile(), modelFile.content);
    // A second model object over the same spec, made after the file was written, so it finds the
    // file in place. It is declared before the page that refers to it and so outlives it.
    LocalAIModel ready(spec, *providers, *searchServer);
    ASSERT_TRUE(ready.isReady());
    AskAllPane withModel(m, ready, [](auto&&...) {});
    // Search by meaning needs both things: a ready model and no indexing under way. Here the first
    // holds and the second does not yet.
    state->setIndexing(AskAllState::Progress{3, 12});
    EXPECT_TRUE(withModel.indexing());
    EXPECT_EQ(withModel.indexingText(), u"正在建立查找索引 3/12"_s);
    EXPECT_FALSE(withModel.meaningSearchOn());
    EXPECT_EQ(withModel.searchCard()->face(), QString()) << "the card is gone once the model is ready";
    state->setIndexing(std::nullopt);
    EXPECT_FALSE(withModel.indexing());
    EXPECT_TRUE(withModel.meaningSearchOn());
}

TEST_F(AskPaneTest, TheNoteSaysWhetherAnAIServiceAnswers)
{
    seedLibrary(2);
    AppModel& m = makeModel();
    AskAllPane& p = pane(m);
    // The note stays empty until it is known whether a service is available, so the test has to
    // wait for it.
    ASSERT_TRUE(waitFor([&] { return !p.noteText().isEmpty(); }));
    EXPECT_TRUE(p.noteText().startsWith(u"还没有接 AI：现在只会列出找到的原话。"_s));
    EXPECT_FALSE(p.aiAvailable());

    // Connected after the page was made: the page must notice the new profile by itself, without
    // being opened again.
    connectChat([](const QString&) { return u"好"_s; });  // the profile is stored in the settings
    ASSERT_TRUE(waitFor([&] { return p.aiAvailable(); }));
    EXPECT_EQ(p.noteText(), u"范围选「全部录音」时，问题里说到的日期或系列（比如「上周那场」）会自动当作范围。"_s);
}

TEST_F(AskPaneTest, HistoryRowsAreNewestFirstAndChangeInPlace)
{
    const auto made = seedLibrary(3);
    AppModel& m = makeModel();
    const auto state = m.askAllState();
    // The stored source carries an old title on purpose, so that the row can be seen to take the
    // recording's present one.
    const AskAllEntry older = entry(u"第一问"_s, u"答一 [x](kest-open:"_s + made[0].id + u"@200)"_s, 30,
                                    hitsOf(made[0].id, 2), {{made[0].id, u"旧标题"_s, made[0].createdAt}});
    const AskAllEntry newer = entry(u"第二问"_s, u"答二"_s, 10, hitsOf(made[1].id, 1));
    state->setEntries({older, newer});
    AskAllPane& p = pane(m);
    AskHistoryRows& rows = *p.history();
    ASSERT_EQ(rows.count(), 2);
    // Row 0 is the last entry of the state, because the rows run from newest to oldest.
    EXPECT_EQ(at(rows, 0, "question").toString(), u"第二问"_s);
    EXPECT_EQ(at(rows, 1, "question").toString(), u"第一问"_s);
    EXPECT_TRUE(at(rows, 1, "meta").toString().startsWith(u"全部录音 · "_s));
    {  // the label of the whole library, stored as asked, is said in the interface's language
        L10n::useInterfaceLanguage(true);
        // The language is switched just while this second page is built. Its rows keep English
        // text after the switch back, so the label is made when the page is, not when it is read.
        AskAllPane english(m, *searchModel, [](auto&&...) {});
        L10n::useInterfaceLanguage(false);
        EXPECT_TRUE(at(*english.history(), 1, "meta").toString().startsWith(u"All recordings · "_s))
            << at(*english.history(), 1, "meta").toString().toStdString();
    }
    // A source chip names the recording's current title.
    EXPECT_EQ(at(rows, 1, "sources").toList().value(0).toMap().value(u"title"_s).toString(), made[0].title);

    // Four spies separate an insertion, a removal and a change in place from a reset, which would
    // make a view rebuild all its rows.
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    const AskAllEntry newest = entry(u"第三问"_s, u"答三"_s, 1);
    state->setEntries({older, newer, newest});
    ASSERT_EQ(inserted.count(), 1);
    // Added at the end of the state's list, the entry arrives at row 0 of the model.
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(at(rows, 0, "question").toString(), u"第三问"_s);

    // Question and time stay the same, so the row counts as the same entry with new content: one
    // changed row, nothing removed or inserted.
    AskAllEntry deep = older;
    deep.answer = u"细读后的答案"_s;
    deep.deepRead = true;
    state->setEntries({deep, newer, newest});
    ASSERT_EQ(changed.count(), 1);
    // The oldest of three entries is row 2.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
    EXPECT_TRUE(at(rows, 2, "meta").toString().endsWith(u" · 已逐条细读"_s));

    // A renamed recording shows its new title; a deleted one keeps the title of the answer.
    m.rename(made[0].id, u"改过的标题"_s);
    // The new title arrives without the entries being set again.
    EXPECT_EQ(at(rows, 2, "sources").toList().value(0).toMap().value(u"title"_s).toString(), u"改过的标题"_s);

    // The argument is a row, so 0 is the newest entry, 第三问. Nothing happens until the question is
    // answered with button 0.
    p.deleteEntry(0);
    answer(0);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(at(rows, 0, "question").toString(), u"第二问"_s);
    // The saved history catches up a little later than the rows, hence the wait.
    EXPECT_TRUE(waitFor([&] { return AskAllStore::load(state->historyPath()).size() == 2u; }));
    EXPECT_EQ(reset.count(), 0);
}

// Deleting an answer or the whole history asks first; the answer given acts on
// the entry asked about, whatever the history became meanwhile.
TEST_F(AskPaneTest, DeletingAnAnswerOrTheHistoryAsksFirst)
{
    seedLibrary(2);
    AppModel& m = makeModel();
    const auto state = m.askAllState();
    const AskAllEntry first = entry(u"第一问"_s, u"答一"_s, 30), second = entry(u"第二问"_s, u"答二"_s, 20);
    state->setEntries({first, second});
    AskAllPane& p = pane(m);
    // Reads the state, not the rows, so the order is oldest first.
    const auto questions = [&] {
        QStringList out;
        for (const AskAllEntry& e : state->entries())
            out.append(e.question);
        return out;
    };

    // Both actions follow the same course and differ in message and buttons alone, so one table
    // drives them.
    const struct {
        std::function<void()> act;
        QString message;
        QStringList buttons;
    } asks[] = {
        {[&] { p.deleteEntry(0); }, u"删除这条问答？"_s, {u"删除"_s, u"取消"_s}},
        {[&] { p.clearHistory(); }, u"清空所有问答记录？"_s, {u"清空"_s, u"取消"_s}},
    };
    for (const auto& a : asks) {
        // Each refusal gets its own question, since answer() takes the question off the queue.
        for (const int refusal : {1, -1}) {  // "取消", or closed without a button
            a.act();
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].message, a.message);
            EXPECT_FALSE(asked[0].informative.isEmpty());
            EXPECT_EQ(asked[0].buttons, a.buttons);
            EXPECT_EQ(questions(), (QStringList{u"第一问"_s, u"第二问"_s})) << "nothing goes before the answer";
            answer(refusal);
            EXPECT_EQ(questions(), (QStringList{u"第一问"_s, u"第二问"_s}));
        }
    }

    // The newest is asked about; another answer comes in before the yes.
    p.deleteEntry(0);
    // When asked, row 0 was 第二问; now it is 第三问. A callback that kept the row number would delete
    // the wrong entry.
    state->setEntries({first, second, entry(u"第三问"_s, u"答三"_s, 1)});
    answer(0);
    // 第二问 is gone and the newcomer stays.
    EXPECT_EQ(questions(), (QStringList{u"第一问"_s, u"第三问"_s}));
    EXPECT_TRUE(waitFor([&] { return AskAllStore::load(state->historyPath()).size() == 2u; }));

    // Button 0 clears the list in the state, and the saved history follows.
    p.clearHistory();
    answer(0);
    EXPECT_TRUE(state->entries().empty());
    EXPECT_TRUE(waitFor([&] { return AskAllStore::load(state->historyPath()).empty(); }));
}

TEST_F(AskPaneTest, FoundQuotesCountAllAndListTheFirstOnes)
{
    const auto made = seedLibrary(2);
    AppModel& m = makeModel();
    const auto state = m.askAllState();
    const AskAllEntry answered = entry(u"有答案"_s, u"答"_s, 20, hitsOf(made[0].id, 55));
    // It has a source but an empty answer, so the row can be seen to leave the source chips out
    // when there is nothing to cite.
    const AskAllEntry quotesOnly = entry(u"只有原话"_s, QString(), 10, hitsOf(made[1].id, 3),
                                         {{made[1].id, made[1].title, made[1].createdAt}});
    state->setEntries({answered, quotesOnly});
    AskAllPane& p = pane(m);
    AskHistoryRows& rows = *p.history();

    // The header gives the full number, 55, while the opened list below stops at 40.
    EXPECT_EQ(at(rows, 1, "hitsHeader").toString(), u"找到的原话（55 段）"_s);
    EXPECT_FALSE(at(rows, 1, "hitsOpen").toBool());
    // The argument is a row of the model. With an answer present the quotes start closed, and each
    // call turns them over.
    p.toggleHits(1);
    EXPECT_TRUE(at(rows, 1, "hitsOpen").toBool());
    EXPECT_EQ(qobject_cast<HitRows*>(at(rows, 1, "hits").value<QObject*>())->count(), 40);
    p.toggleHits(1);
    EXPECT_FALSE(at(rows, 1, "hitsOpen").toBool());

    // Without an answer: the quotes are always open, no chips, no deep read.
    EXPECT_TRUE(at(rows, 0, "hitsOpen").toBool());
    EXPECT_FALSE(at(rows, 0, "hasAnswer").toBool());
    EXPECT_TRUE(at(rows, 0, "sources").toList().isEmpty());
    EXPECT_FALSE(at(rows, 0, "deepOffered").toBool());
    // Toggling has no effect here: closing the quotes would leave the entry with nothing to show.
    p.toggleHits(0);
    EXPECT_TRUE(at(rows, 0, "hitsOpen").toBool());

    // The running question: its header counts every quote, six are listed.
    state->setJob(AskAllState::Job{u"问"_s, u"正在查找相关原话…"_s, hitsOf(made[0].id, 9), {}, {}});
    EXPECT_EQ(p.jobHitsHeader(), u"找到的原话（9 段）"_s);
    // The running question lists fewer quotes than the history does: six of the nine.
    EXPECT_EQ(p.jobHits()->count(), 6);
}

TEST_F(AskPaneTest, HitRowsNameTheirRecordingAndTime)
{
    const auto made = seedLibrary(1);
    AppModel& m = makeModel();
    AskAllPane& p = pane(m);
    // The three times cover the cases of the format: over an hour, under a minute with a fraction,
    // and an id the library does not hold.
    m.askAllState()->setJob(AskAllState::Job{
        u"问"_s, QString(), {{made[0].id, 3725.9, u"一"_s}, {made[0].id, 59.9, u"二"_s}, {u"gone"_s, 754, u"三"_s}}, {}, {}});
    HitRows& hits = *p.jobHits();
    ASSERT_EQ(hits.count(), 3);
    EXPECT_EQ(at(hits, 0, "title").toString(), made[0].title);
    EXPECT_EQ(at(hits, 0, "date").toString(), HitRows::dayText(made[0].createdAt));
    // 3725.9 s is one hour, two minutes and 5.9 seconds. The fraction is cut off and not rounded,
    // and hours appear only when there are some.
    EXPECT_EQ(at(hits, 0, "time").toString(), u"1:02:05"_s);
    // Rounding would give 01:00 here; cutting keeps 00:59, so the label never lies after the
    // quote.
    EXPECT_EQ(at(hits, 1, "time").toString(), u"00:59"_s);
    // Without a recording there is neither title nor day, but the time comes from the quote itself
    // and stays.
    EXPECT_EQ(at(hits, 2, "title").toString(), u"已删除的录音"_s);
    EXPECT_EQ(at(hits, 2, "date").toString(), QString());
    EXPECT_EQ(at(hits, 2, "time").toString(), u"12:34"_s);

    // A click opens the recording there, even a deleted one.
    p.openHit(u"gone"_s, 754);
    // The route is set from the id alone, without a look at whether the recording exists.
    EXPECT_EQ(m.route(), Route::session(u"gone"_s));
    EXPECT_EQ(m.pendingSeek(), (AppModel::SeekRequest{u"gone"_s, 754}));

    QSignalSpy changed(&hits, &QAbstractItemModel::dataChanged);
    m.rename(made[0].id, u"新名字"_s);
    // The number of signals is left open; what counts is that a view hears of the new title.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(at(hits, 0, "title").toString(), u"新名字"_s);
}

TEST_F(AskPaneTest, LinksOpenOnlyWhatTheyMayOpen)
{
    const auto made = seedLibrary(1);
    AppModel& m = makeModel();
    AskAllPane& p = pane(m);
    const struct {
        QString link;
        bool taken;
        std::optional<AppModel::SeekRequest> seek;
    } cases[] = {
        {u"kest-open:"_s + made[0].id + u"@200"_s, true, AppModel::SeekRequest{made[0].id, 200}},
        {u"kest-open:"_s + made[0].id + u"@12.5"_s, true, AppModel::SeekRequest{made[0].id, 12.5}},
        {u"kest-seek:754"_s, true, std::nullopt},
        {u"kest-open:"_s + made[0].id, false, std::nullopt},  // no time: handed to the kit, which opens nothing
        {u"javascript:alert(1)"_s, false, std::nullopt},
        {u"no-scheme"_s, false, std::nullopt},
        {u"https://example.org/a"_s, false, std::nullopt},  // the kit opens it on the desktop
    };
    for (const auto& c : cases) {
        // Route and seek are put back before each link, so one case can't pass on what the case
        // before it left.
        m.setPendingSeek(std::nullopt);
        m.setRoute(Route::askAll());
        // True means the page has dealt with the link itself. That need not move anything:
        // kest-seek is taken, yet route and seek stay as they were.
        EXPECT_EQ(p.openLink(c.link), c.taken) << c.link.toStdString();
        EXPECT_EQ(m.pendingSeek(), c.seek) << c.link.toStdString();
        EXPECT_EQ(m.route(), c.seek ? Route::session(c.seek->id) : Route::askAll()) << c.link.toStdString();
    }
}

TEST_F(AskPaneTest, TheDeepReadIsOfferedConfirmedAndRunsOnce)
{
    const auto made = seedLibrary(4);
    // Both the reading of a recording and the new answer get the same reply; only the
    // understanding prompt is answered apart.
    connectChat([](const QString& user) {
        if (isUnderstanding(user))
            return u"{}"_s;
        return u"细读后：专业版九十九元 [R1 00:03:20]。"_s;
    });
    AppModel& m = makeModel();
    const auto state = m.askAllState();
    // Three quotes from one recording, one from another and one from an id that does not exist:
    // five quotes, but two recordings that can be read.
    std::vector<AskAllHit> hits = hitsOf(made[0].id, 3);
    hits.push_back({made[2].id, 200, u"访谈"_s});
    hits.push_back({u"gone"_s, 10, u"已删"_s});
    const AskAllEntry first = entry(u"专业版多少钱？"_s, u"九十九元"_s, 20, hits);
    const AskAllEntry other = entry(u"另一问"_s, u"另一个答案"_s, 10, {{u"gone"_s, 10, u"已删"_s}});
    state->setEntries({first, other});
    AskAllPane& p = pane(m);
    AskHistoryRows& rows = *p.history();
    ASSERT_TRUE(waitFor([&] { return p.aiAvailable(); }));
    EXPECT_TRUE(at(rows, 1, "deepOffered").toBool());
    EXPECT_TRUE(at(rows, 1, "deepEnabled").toBool());
    // Recordings are counted once each and missing ones are left out, so the button says 2.
    EXPECT_EQ(at(rows, 1, "deepButton").toString(), u"逐条细读 2 条录音"_s);
    EXPECT_EQ(at(rows, 0, "deepButton").toString(), u"逐条细读 0 条录音"_s);
    EXPECT_FALSE(at(rows, 0, "deepEnabled").toBool()) << "none of its recordings exists";

    // "取消" changes nothing. The question comes once the transcripts are read off the main thread.
    p.deepRead(1);
    // answer() has to wait for this: the queue is still empty right after deepRead() returns.
    ASSERT_TRUE(waitFor([&] { return !asked.empty(); }));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, u"把 2 条录音从头读一遍？"_s);
    EXPECT_EQ(asked[0].informative, u"会把找到原话最多的几条录音整条读完，再重新回答，约 3 次 AI 调用，会多花一些 AI 费用。"_s);
    EXPECT_EQ(asked[0].buttons, (QStringList{u"开始细读"_s, u"取消"_s}));
    // Button 1 is 取消. It also empties the queue, so the next wait sees the new question and not
    // this one.
    answer(1);
    EXPECT_FALSE(state->deepJob());

    p.deepRead(1);
    ASSERT_TRUE(waitFor([&] { return !asked.empty(); }));
    answer(0);
    // The job is there as soon as the yes is given, and the row changes from offering the deep
    // read to showing it.
    ASSERT_TRUE(state->deepJob());
    EXPECT_TRUE(at(rows, 1, "deepRunning").toBool());
    EXPECT_FALSE(at(rows, 1, "deepOffered").toBool());
    // A fast run may be over before its progress is seen, so the end of the job also ends the
    // wait.
    ASSERT_TRUE(waitFor([&] { return !state->deepJob() || at(rows, 1, "deepStatus").toString().startsWith(u"逐条细读（"_s); }));
    EXPECT_FALSE(at(rows, 0, "deepEnabled").toBool()) << "one deep read at a time";
    ASSERT_TRUE(waitFor([&] { return !state->deepJob(); }));
    EXPECT_FALSE(state->error()) << state->error().value_or(QString()).toStdString();
    // The deep read rewrites the entry in place: the question keeps its row, and no new entry is
    // added.
    EXPECT_EQ(at(rows, 1, "question").toString(), u"专业版多少钱？"_s);
    EXPECT_TRUE(at(rows, 1, "meta").toString().endsWith(u"已逐条细读"_s));
    EXPECT_FALSE(at(rows, 1, "deepOffered").toBool()) << "never offered again";

    // While a question runs, nothing offers a deep read.
    state->setJob(AskAllState::Job{u"问"_s, u"正在回答…"_s, {}, {}, {}});
    // Row 0 still has its answer, so it is the running question that takes the offer away.
    EXPECT_FALSE(at(rows, 0, "deepOffered").toBool());
}

TEST_F(AskPaneTest, TheDeepReadQuestionNamesTheLocalModelsWait)
{
    seedLibrary(1);
    // The built-in local model as the active profile, its file in place (sparse, at its full size).
    const ModelSpec chatSpec = ModelSpec::chat();
    QDir().mkpath(chatSpec.folder());
    QFile file(chatSpec.modelFile());
    // Resizing gives the file its full length without writing that much data. isReady() is
    // expected to hold on this, so it goes by the file in place and does not check the digest.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(chatSpec.fileBytes));
    file.close();
    LocalAIServer chatServer(chatSpec);
    LocalAIModel chatModel(chatSpec, *providers, chatServer);
    ASSERT_TRUE(chatModel.isReady());
    // Has to be set before makeModel(), and it points to a local object of this test.
    services.chatModel = &chatModel;
    providers->addLocalAI(true);
    AppModel& m = makeModel();
    AskAllPane& p = pane(m);
    ASSERT_TRUE(waitFor([&] { return p.aiAvailable(); }));
    // The arguments are the number of recordings and the number of AI calls; both go into the
    // texts as given.
    EXPECT_EQ(p.deepReadQuestion(3, 5).message, u"把 3 条录音从头读一遍？"_s);
    EXPECT_EQ(p.deepReadQuestion(3, 5).informative,
              u"会把找到原话最多的几条录音整条读完，再重新回答，约 5 次 AI 调用。用本机 AI 可能要几分钟。"_s);

    // Any other service: it costs.
    connectChat([](const QString&) { return u"好"_s; });
    // The profile changed after the page was made, so the text is asked for again until the page
    // has caught up.
    ASSERT_TRUE(waitFor([&] { return p.deepReadQuestion(3, 5).informative.endsWith(u"会多花一些 AI 费用。"_s); }));
    // chatServer and chatModel die at the end of this function, before TearDown runs. The page and
    // the model, which were made with them in services, must therefore go here, the page first.
    pane_.reset();
    model.reset();
    services.chatModel = nullptr;
}

TEST_F(AskPaneTest, TheSearchModelCardFollowsItsDownload)
{
    seedLibrary(1);
    AppModel& m = makeModel();
    AskAllPane& p = pane(m);
    SearchModelCard& card = *p.searchCard();
    EXPECT_EQ(card.face(), u"prompt"_s);
    // The size in the title is fixed wording and does not follow the test file, which has
    // 3,000,000 bytes.
    EXPECT_EQ(card.title(), u"让查找更准：下载查找模型（约 640 MB）"_s);
    EXPECT_EQ(card.buttonText(), u"下载"_s);

    // Without llama-server nothing could run the model: said before the download, which is not started.
    card.setServerFound(false);
    // The reason is shown in the place of a failure, although no download has been tried.
    EXPECT_FALSE(card.canDownload());
    EXPECT_TRUE(card.failure().startsWith(u"本机 AI 组件 llama-server 没有安装。"_s)) << card.failure().toStdString();
    // The call itself refuses too, so a disabled button is not the sole guard.
    card.download();
    EXPECT_EQ(card.face(), u"prompt"_s);
    EXPECT_FALSE(searchModel->isDownloading());

    card.setServerFound(true);
    EXPECT_TRUE(card.canDownload());
    EXPECT_EQ(card.failure(), QString());

    // Slowly, so that it can be paused on the way.
    modelFile.chunkDelayMs = 100;
    // Twelve chunks 100 ms apart leave more than a second in which to pause.
    card.download();
    EXPECT_EQ(card.face(), u"progress"_s);
    // Two whole chunks are 17 percent of the file and three are 26, so part of the file has surely
    // arrived by now.
    ASSERT_TRUE(waitFor([&] { return card.fraction() > 0.2; }));
    EXPECT_TRUE(card.progressText().endsWith(u" / 3 MB"_s)) << card.progressText().toStdString();
    card.pause();
    ASSERT_TRUE(waitFor([&] { return card.face() == u"prompt"_s; }));
    // The wording shows that the part already fetched is kept and will be continued.
    EXPECT_EQ(card.buttonText(), u"继续下载"_s);

    // A file that does not match its digest: said, deleted, and offered again.
    const QByteArray good = modelFile.content;
    // Flipping bits of the last byte keeps the length right, so nothing but the digest can tell.
    // The last byte also lies in the part still to come after the pause.
    modelFile.content[good.size() - 1] = char(good[good.size() - 1] ^ 0x5a);
    modelFile.chunkDelayMs = 0;
    card.download();
    ASSERT_TRUE(waitFor([&] { return !searchModel->isDownloading(); }));
    EXPECT_EQ(card.face(), u"prompt"_s);
    EXPECT_EQ(card.failure(), u"下载的模型文件不完整或被改动过，已删掉。请重新下载。"_s);
    // 下载 and not 继续下载: the spoilt file is gone, and the next download starts from the beginning.
    EXPECT_EQ(card.buttonText(), u"下载"_s);

    // Then the real file: checked, and the card goes.
    modelFile.content = good;
    // Collects the sequence of faces, leaving out repeats, because the short checking stage could
    // be missed by looking from outside.
    QStringList faces;
    QObject::connect(&card, &SearchModelCard::changed, [&] {
        if (faces.isEmpty() || faces.last() != card.face())
            faces.append(card.face());
    });
    card.download();
    ASSERT_TRUE(waitFor([&] { return searchModel->isReady(); }));
    // The empty name at the end means the card is no longer shown.
    EXPECT_EQ(faces, (QStringList{u"progress"_s, u"checking"_s, QString()}));
    // The new model may set off indexing, and until that ends search by meaning is not on; either
    // state is right at this moment.
    EXPECT_TRUE(p.meaningSearchOn() || p.indexing());
}

// A screen reader reads each question and its answer as text, and the answer's citations
// are links of their own that Tab reaches and Return follows, to the recording and moment.
TEST_F(AskPaneTest, QuestionsAndAnswersAreReadAndCitationsAreLinksTabReaches)
{
    const auto made = seedLibrary(2);
    AppModel& m = makeModel();
    // The second link stands inside bold text, so a citation nested in other markup is covered
    // too.
    m.askAllState()->setEntries({entry(u"预算什么时候定？"_s,
                                       u"下周一定，见[周会](kest-open:"_s + made[0].id + u"@200)和**[复盘](kest-open:"_s
                                           + made[1].id + u"@30)**。"_s,
                                       10)});
    AskAllPane& p = pane(m);
    // Has to come before the page is created, so that its items are made with accessibility
    // switched on.
    QAccessible::setActive(true);  // as a screen reader is there before the page is made
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Orlatch.Ask\nAskAllPage {}", QUrl(u"qrc:/ask-read.qml"_s));
    std::unique_ptr<QQuickItem> view(
        qobject_cast<QQuickItem*>(component.createWithInitialProperties({{u"pane"_s, QVariant::fromValue<QObject*>(&p)}})));
    ASSERT_TRUE(view) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1000, 800);
    // This sets the visual parent alone; the unique_ptr still owns the page.
    view->setParentItem(window.contentItem());
    view->setSize(window.size());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30'000));

    // Gives role and name together. A null object or one without an accessible interface gives
    // NoRole and an empty name, so callers need no check of their own.
    const auto said = [](QObject* o) {
        QAccessibleInterface* a = o ? QAccessible::queryAccessibleInterface(o) : nullptr;
        return a ? std::pair(a->role(), a->text(QAccessible::Name)) : std::pair(QAccessible::NoRole, QString());
    };
    QObject* question = nullptr;
    // The list makes its entries some time after the window is shown, so the item is looked up
    // until it exists.
    ASSERT_TRUE(waitFor([&] { return (question = findNamed(view.get(), u"ask.entry.question"_s)); }));
    EXPECT_EQ(said(question), std::pair(QAccessible::StaticText, u"预算什么时候定？"_s));
    QObject* answer = findNamed(view.get(), u"ask.entry.answer"_s);
    ASSERT_TRUE(answer);
    QObject* line = findNamed(answer, u"markdown.block0"_s);
    ASSERT_TRUE(line);
    bool read = false;
    // Which inner item carries the text is left open: one of them has to read the whole line, with
    // the link and bold marks gone.
    for (QObject* o : line->findChildren<QQuickItem*>())
        read = read || said(o) == std::pair(QAccessible::StaticText, u"下周一定，见周会和复盘。"_s);
    EXPECT_TRUE(read) << "the answer's words as one text";

    // Tab goes from the question's box through the two citations, in order.
    auto* box = qobject_cast<QQuickItem*>(findNamed(view.get(), u"ask.question"_s));
    ASSERT_TRUE(box);
    // Starts the walk at a known place, so the order of the links can be compared.
    box->forceActiveFocus();
    QStringList links, walked;
    // At most 40 presses, so a page where Tab runs in a circle without links ends in a failure and
    // not in an endless loop.
    for (int i = 0; i < 40 && links.size() < 2; ++i) {
        QTest::keyClick(&window, Qt::Key_Tab);
        // The names of the items passed are kept for the failure message, to show where the focus
        // went.
        walked.append(window.activeFocusItem() ? window.activeFocusItem()->objectName() : u"-"_s);
        if (const auto [role, name] = said(window.activeFocusItem()); role == QAccessible::Link)
            links.append(name);
    }
    ASSERT_EQ(links, (QStringList{u"周会"_s, u"复盘"_s})) << walked.join(u' ').toStdString();
    // The focus rests on the second link, so the second recording has to open.
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(m.route(), Route::session(made[1].id));
    // The custom dates' controls say which date they step.
    p.chooseChip(int(p.chips()->chips().size()) - 1);
    ASSERT_TRUE(waitFor([&] { return findNamed(view.get(), u"ask.dates.to.later"_s); }));
    EXPECT_EQ(said(findNamed(view.get(), u"ask.dates.from.earlier"_s)).second, u"开始日期：前一天"_s);
    EXPECT_EQ(said(findNamed(view.get(), u"ask.dates.to.later"_s)).second, u"结束日期：后一天"_s);
    EXPECT_EQ(said(findNamed(view.get(), u"ask.dates.to.field"_s)).second, u"结束日期"_s);
    // Locals are destroyed in reverse order, which would take the window before the page. Dropping
    // the page here lets it go while window and engine still exist.
    view.reset();
}

// The ask page over canaries: recordings titled with them, questions and answers
// holding them, found quotes of them, each popup opened.
TEST_F(AskPaneTest, EveryQuestionAnswerTitleAndQuoteIsDrawnAsWritten)
{
    // The loop below uses the first three of these recordings.
    const std::vector<SessionMeta> made = canaries::recordings(library());
    AppModel& m = makeModel();
    std::vector<AskAllEntry> entries;
    for (int i = 0; i < 3; ++i) {
        const SessionMeta& r = made[size_t(i)];
        // Question i, answer i + 3 and quote i + 6 together use the canaries 0 to 8. The
        // question's text also serves as the scope label, so that place is covered as well.
        entries.push_back({canaries::all[i], canaries::all[i + 3] + u" [x](kest-open:"_s + r.id + u"@60)"_s,
                           QDateTime::currentDateTimeUtc().addSecs(-60 * (i + 1)), {{r.id, r.title, r.createdAt}},
                           {{r.id, 60.0, canaries::all[i + 6]}}, canaries::all[i], std::nullopt});
    }
    m.askAllState()->setEntries(entries);
    // A running question is shown next to the history, so its question and quotes are drawn too.
    m.askAllState()->setJob(AskAllState::Job{canaries::markup, QString(),
                                             {{made[0].id, 30, canaries::remoteImage}, {made[1].id, 90, canaries::markup}},
                                             {}, {}});
    AskAllPane& p = pane(m);
    // Declared before the engine, which uses it as its network factory, so it is destroyed after
    // the engine.
    canaries::RequestLog requests;
    QQmlEngine engine;
    // Set before the page is loaded, so that a request made while the page is being created goes
    // through the log as well.
    engine.setNetworkAccessManagerFactory(&requests);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Orlatch.Ask\nAskAllPage {}", QUrl(u"qrc:/ask-canaries.qml"_s));
    std::unique_ptr<QQuickItem> view(
        qobject_cast<QQuickItem*>(component.createWithInitialProperties({{u"pane"_s, QVariant::fromValue<QObject*>(&p)}})));
    ASSERT_TRUE(view) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1000, 900);
    view->setParentItem(window.contentItem());
    view->setSize(window.size());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30'000));
    canaries::expectCanariesPlain(window, view.get(), requests,
                                  {canaries::markup, canaries::remoteImage, canaries::templateSyntax});
    // A series chip of a long name stays inside the page, cut at its end.
    auto* chips = qobject_cast<QQuickItem*>(findNamed(view.get(), u"ask.chips"_s));
    ASSERT_TRUE(chips);
    // Counting the chips keeps the loop from passing without having checked anything.
    int seen = 0;
    for (QQuickItem* chip : chips->childItems())
        if (chip->objectName().startsWith(u"ask.chip."_s) && chip->isVisible()) {
            ++seen;
            // The chip's right edge is mapped into the page and compared with its width; half a
            // pixel is allowed for rounding.
            EXPECT_LE(chip->mapToItem(view.get(), QPointF(chip->width(), 0)).x(), view->width() + 0.5)
                << chip->property("text").toString().left(20).toStdString();
        }
    // Four chips are there without any series, the three fixed ranges and the custom dates, so a
    // fifth must be a series.
    EXPECT_GT(seen, 4) << "the series chips are there";
    // As in the test before, the page must go before the window that shows it.
    view.reset();
}
