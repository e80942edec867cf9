// A recording's page as its view models see it, over a temporary library and the
// central model: which tabs and cards show in each case, the head's rename, the
// summary tab's states, edits and sources, the summary controls, the report's
// card, status and corrections, the notices, the links the page takes, and that
// a change of a file re-renders only what changed.
#include "SessionFixture.h"

#include "base/Settings.h"
#include "core/AutomationSwitches.h"
#include "library/TranscriptTime.h"
#include "player/MediaPlayer.h"
#include "services/RecordingPrefs.h"
#include "speech/SpeechLanguages.h"
#include "summary/SummaryTemplate.h"
#include "summary/TemplateStore.h"
#include "support/FileSizeLimit.h"
#include "ui/player/DockPlayer.h"
#include "ui/session/PageNotices.h"
#include "ui/session/ReportRequests.h"
#include "ui/session/ReportWebView.h"
#include "ui/session/SessionHead.h"
#include "ui/session/SessionReport.h"
#include "ui/session/SourceCard.h"
#include "ui/session/SummaryControls.h"
#include "ui/session/SummaryTab.h"
#include "base/RowListModel.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace sessiontest;
using Kind = ProviderProfile::Kind;
using Tab = SessionPane::Tab;

namespace {

// Reads one role from each row, top to bottom, as strings. Booleans come out as "true" and
// "false", which is why the divider and tick checks below compare against those words.
QStringList column(RowListModel* rows, const QString& role)
{
    QStringList values;
    for (int i = 0; i < rows->rowCount(); ++i)
        values.append(rows->value(i, role).toString());
    return values;
}

}  // namespace

class SessionPaneTest : public SessionFixture {};

// The switch's parsing is checked first as a pure function, then a real page is made to show where
// the value is read from and when.
TEST_F(SessionPaneTest, TheFirstTabComesFromTheSwitchAndNeverIsAsk)
{
    // The match is exact: u"Transcript" with a capital falls back to the summary, as do a missing
    // value, an empty one and "ask", although the page can show an ask area.
    const struct {
        std::optional<QString> value;
        Tab tab;
    } cases[] = {
        {std::nullopt, Tab::summary},      {u"summary"_s, Tab::summary}, {u"transcript"_s, Tab::transcript},
        {u"slides"_s, Tab::slides},        {u"ask"_s, Tab::summary},     {u"Transcript"_s, Tab::summary},
        {u""_s, Tab::summary},
    };
    // The label prints "(none)" for a missing value, so a failure on it can be told from a failure
    // on the empty string.
    for (const auto& c : cases)
        EXPECT_EQ(SessionPane::initialTab(c.value), c.tab) << c.value.value_or(u"(none)"_s).toStdString();

    // Read when the page is made, from the environment: slides opens even where the bar
    // shows no slides tab. The settings file never switches anything.
    const SessionMeta plain = addRecording(3, u"只有声音"_s);
    // The stored value names a tab other than the default. If the settings were consulted, the
    // page would open on the transcript and the next check would fail.
    Settings::standard().set(SessionPane::tabSwitch, u"transcript"_s);
    EXPECT_EQ(page(plain).tab(), Tab::summary);
    qputenv("KestTab", "slides");
    // The changed environment counts only after the switches are read again, so this has to come
    // between setting the variable and making the page.
    AutomationSwitches::reread();
    SessionPane& p = page(plain);
    // The variable goes as soon as the page exists, so it cannot leak into later tests. That p
    // still stands on slides afterwards shows the tab was fixed when the page was made.
    qunsetenv("KestTab");
    AutomationSwitches::reread();
    Settings::standard().remove(SessionPane::tabSwitch);
    EXPECT_EQ(p.tab(), Tab::slides);
    // This recording has neither slides nor a video, so the bar lists two tabs while the open tab
    // is a third one that it does not offer.
    EXPECT_EQ(column(p.tabs(), u"key"_s), (QStringList{u"summary"_s, u"transcript"_s}));
}

TEST_F(SessionPaneTest, TabsShowSlidesForSlidesOrAVideoAndTheSummaryTabIsTheReportOnline)
{
    const SessionMeta everything = full();
    SessionMeta videoOnly = addRecording(4, u"只有视频"_s);
    // The content is just a few bytes that no player could open; for the tabs it is enough that
    // the file is there.
    writeFile(path(u"talk.mp4"_s, videoOnly.id), "video");
    const SessionMeta plain = addRecording(5, u"只有声音"_s);
    // The same files as the first recording, with only the kind changed, so a different first
    // title can come from nothing but the kind.
    SessionMeta inPerson = full();
    inPerson.kind = RecordingKind::inPerson;
    library().save(inPerson);

    const struct {
        SessionMeta meta;
        // The slides title carries the count when slides are stored, as in "幻灯片 3" for three. With
        // a video alone the tab is there but has no number.
        QStringList titles;
        QStringList symbols;
    } cases[] = {
        {everything, {u"报告"_s, u"文字稿"_s, u"幻灯片 3"_s}, {u"sparkles"_s, u"captions.bubble"_s, u"photo.on.rectangle"_s}},
        {videoOnly, {u"总结"_s, u"文字稿"_s, u"幻灯片"_s}, {u"sparkles"_s, u"captions.bubble"_s, u"photo.on.rectangle"_s}},
        {plain, {u"总结"_s, u"文字稿"_s}, {u"sparkles"_s, u"captions.bubble"_s}},
        {inPerson, {u"总结"_s, u"文字稿"_s, u"幻灯片 3"_s}, {u"sparkles"_s, u"captions.bubble"_s, u"photo.on.rectangle"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meta.title.toStdString());
        SessionPane& p = page(c.meta);
        EXPECT_EQ(column(p.tabs(), u"title"_s), c.titles);
        EXPECT_EQ(column(p.tabs(), u"symbol"_s), c.symbols);
    }

    // "显示文字总结" brings the title back to the summary's.
    SessionPane& p = page(everything);
    // Asking for the text summary changes the title of the existing row 0 from "报告" to "总结"; the
    // page is not made again.
    p.setShowText(true);
    settle();
    EXPECT_EQ(p.tabs()->value(0, u"title"_s).toString(), u"总结"_s);
}

// Each case breaks one condition of showing the report, waits for it to go, then restores the
// condition and waits for it to return. So every case starts from a report that shows, and the
// order of the rows does not matter.
TEST_F(SessionPaneTest, TheReportShowsOnlyOnlineOnTheSummaryTabWithoutAJob)
{
    const SessionMeta online = full();
    SessionMeta inPerson = full();
    inPerson.kind = RecordingKind::inPerson;
    library().save(inPerson);
    AppModel& m = make();

    // This recording has the same report file as the online one, so its kind alone keeps the
    // report away.
    EXPECT_FALSE(page(inPerson).showsReport());
    SessionPane& p = page(online);
    EXPECT_TRUE(p.showsReport());
    EXPECT_TRUE(p.reportView()->hasPage());
    // A URL alone would not prove much; the page behind it must really have been written to disk
    // for the view to load.
    EXPECT_TRUE(QFile::exists(p.reportView()->url().toLocalFile()));

    // The functions hold references to the page and the model and run nothing until the loop calls
    // them, so the model connected below is in place before the job starts.
    const struct {
        const char* what;
        std::function<void()> change;
        // For the job there is nothing to switch back: its undo waits for the job to finish, with
        // up to a minute allowed.
        std::function<void()> undo;
    } cases[] = {
        {"the transcript tab", [&] { p.setTab(Tab::transcript); }, [&] { p.setTab(Tab::summary); }},
        {"the text summary asked for", [&] { p.setShowText(true); }, [&] { p.setShowText(false); }},
        {"a job of the recording",
         [&] { m.summarize(online.id, SummaryTemplate::talk(), std::nullopt); },
         [&] { waitFor([&] { return m.jobs().isEmpty(); }, 60'000); }},
    };
    connect(Kind::openAICompatible, [](const ModelExchange& e) {
        ModelAnswer slow = SummaryScript::answer(e);
        // Without a delay the job could end before the wait first looks, and the moment without a
        // report would be missed.
        slow.delayMs = 300;
        return slow;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_TRUE(waitFor([&] { return !p.showsReport(); }));
        c.undo();
        ASSERT_TRUE(waitFor([&] { return p.showsReport(); }));
    }
}

// The line is read as two parallel columns, symbols and texts, because an item without content is
// left out as a whole: the first recording has no marks and so no flag.
TEST_F(SessionPaneTest, TheMetaLineCountsSlidesAndMarksAndNamesTheKind)
{
    SessionMeta inPerson = addRecording(6, u"现场"_s);
    inPerson.kind = RecordingKind::inPerson;
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, so the duration has an hours part.
    inPerson.duration = 3725;
    library().save(inPerson);
    library().saveSlides({{1, u"slide-1.jpg"_s, {}}, {2, u"slide-2.jpg"_s, {}}, {3, u"slide-3.jpg"_s, {}}}, inPerson.id);
    const SessionMeta online = full();

    SessionHead& a = *page(inPerson).head();
    EXPECT_EQ(column(a.metaLine(), u"symbol"_s), (QStringList{u"calendar"_s, u"clock"_s, u"mic"_s, u"photo"_s}));
    // Item 0 is the date, which is left out here; its wording is checked on fixed dates further
    // down.
    EXPECT_EQ(column(a.metaLine(), u"text"_s).mid(1),
              (QStringList{Transcript::durationText(3725, false), u"现场会议"_s, u"3 张幻灯片"_s}));
    SessionHead& b = *page(online).head();
    EXPECT_EQ(column(b.metaLine(), u"symbol"_s), (QStringList{u"calendar"_s, u"clock"_s, u"globe"_s, u"photo"_s, u"flag"_s}));
    // The first two items, date and duration, are skipped, which leaves the kind, the slides and
    // the marks.
    EXPECT_EQ(column(b.metaLine(), u"text"_s).mid(2), (QStringList{u"线上分享"_s, u"3 张幻灯片"_s, u"2 个标记"_s}));

    // The date in the interface's language, with the abbreviated month, weekday and AM/PM.
    const QDateTime at = QDateTime(QDate(2025, 3, 4), QTime(14, 5)).toLocalTime();
    // 4 March 2025 is a Tuesday. The flag picks the English form with a 12-hour clock, so 14:05
    // reads 2:05 PM; without it the Chinese form keeps 24 hours.
    EXPECT_EQ(SessionHead::dateText(QDateTime(QDate(2025, 3, 4), QTime(14, 5)), true), u"Tue, Mar 4, 2:05 PM"_s);
    EXPECT_EQ(SessionHead::dateText(QDateTime(QDate(2025, 3, 4), QTime(14, 5)), false), u"3月4日 周二 14:05"_s);
    (void)at;
}

// Follows one title through typing, leaving the field, submitting and outside changes. The stored
// title and the field's text are checked separately, because they may differ while the user has
// not pressed Return.
TEST_F(SessionPaneTest, TheTitleIsStoredTrimmedOnReturnOnly)
{
    const SessionMeta meta = full();
    AppModel& m = make();
    SessionPane& p = page(meta);
    SessionHead& head = *p.head();
    EXPECT_EQ(head.title(), meta.title);

    // Leaving the field stores nothing; the text stays until the stored title changes.
    head.setEditingTitle(true);
    head.setTitle(u"改了一半"_s);
    head.setEditingTitle(false);
    settle();
    EXPECT_EQ(library().meta(meta.id)->title, meta.title);
    // Field and library now disagree on purpose: the half-typed text is not thrown away, and the
    // stored title is not touched.
    EXPECT_EQ(head.title(), u"改了一半"_s);

    // Only spaces: nothing stored, nothing said.
    head.setEditingTitle(true);
    head.setTitle(u"   "_s);
    // True means that nothing went wrong, not that something was stored. A blank title is dropped
    // without an error.
    EXPECT_TRUE(head.submitTitle());
    EXPECT_EQ(library().meta(meta.id)->title, meta.title);
    EXPECT_EQ(head.titleError(), QString());

    // Return stores it trimmed, and the field shows it as stored.
    head.setTitle(u"  增长课（上） \n"_s);
    EXPECT_TRUE(head.submitTitle());
    EXPECT_EQ(library().meta(meta.id)->title, u"增长课（上）"_s);
    // Once the user has typed a title it no longer counts as an automatic one.
    EXPECT_FALSE(library().meta(meta.id)->titleIsAutomatic);
    EXPECT_EQ(head.title(), u"增长课（上）"_s);
    head.setEditingTitle(false);

    // A title changed elsewhere follows into the field unless the user is editing it.
    m.rename(meta.id, u"别处改的"_s);
    settle();
    EXPECT_EQ(head.title(), u"别处改的"_s);
    head.setEditingTitle(true);
    head.setTitle(u"正在打"_s);
    // The same rename as before, but with the editing flag set: the flag alone decides whether the
    // field follows the store, so the user's typing is not replaced.
    m.rename(meta.id, u"又改了"_s);
    settle();
    EXPECT_EQ(head.title(), u"正在打"_s);
}

TEST_F(SessionPaneTest, ARefusedTitleStaysInTheFieldAndSaysWhy)
{
    const SessionMeta meta = full();
    SessionPane& p = page(meta);
    SessionHead& head = *p.head();
    head.setEditingTitle(true);
    head.setTitle(u"新的标题"_s);
    {
        // The limit holds for this block and is lifted at its end, which is what lets the second
        // submit succeed. Within the block the name hides the fixture's full().
        const FileSizeLimit full(16);  // meta.json cannot be written
        EXPECT_FALSE(head.submitTitle());
    }
    EXPECT_EQ(library().meta(meta.id)->title, meta.title);
    // The typed title stays, so the user can press Return again without typing it a second time.
    EXPECT_EQ(head.title(), u"新的标题"_s);
    EXPECT_TRUE(head.titleError().startsWith(u"标题没有改成："_s)) << head.titleError().toStdString();

    // Tried again once the disk takes it: stored, and the reason goes.
    EXPECT_TRUE(head.submitTitle());
    // The second submit passes no title: it works from the text the field kept after the refusal.
    EXPECT_EQ(library().meta(meta.id)->title, u"新的标题"_s);
    EXPECT_EQ(head.titleError(), QString());
}

TEST_F(SessionPaneTest, TheSummaryAreaShowsOneStateAndSaysWhyThereIsNoSummary)
{
    const SessionMeta summarised = full();
    const SessionMeta waiting = untranscribed();
    SessionMeta silent = addRecording(7, u"没有声音"_s);
    // A stored but empty transcript is not the same as none. This recording was transcribed and
    // had no words, while the waiting one has not been transcribed yet, and each gets its own
    // notice.
    library().saveTranscript({}, silent.id);
    const SessionMeta ready = addRecording(8, u"有稿子"_s);
    library().saveTranscript({{0, 5, u"有一句话"_s}}, ready.id);

    const struct {
        SessionMeta meta;
        QString area;
        // Compared only where the area is "notice"; for a shown summary the value is left empty
        // and not looked at.
        QString notice;
    } cases[] = {
        {summarised, u"summary"_s, {}},
        {waiting, u"notice"_s, u"转成文字之后才能生成总结。"_s},
        {silent, u"notice"_s, u"这条录音没有转写出文字，无法总结。"_s},
        {ready, u"notice"_s, u"还没有总结。选好模板后点「生成总结」。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meta.title.toStdString());
        SummaryTab& tab = *page(c.meta).summary();
        EXPECT_EQ(tab.area(), c.area);
        if (c.area == u"notice"_s) {
            EXPECT_EQ(tab.notice(), c.notice);
        }
    }

    // The outline row: N counts what the user sees as one character.
    const struct {
        std::optional<QString> outline;
        QString line;
    } outlines[] = {
        {std::nullopt, u"没有大纲"_s},
        {u""_s, u"没有大纲"_s},
        {u" \n "_s, u"按大纲整理（3 字）"_s},
        {u"一、开场👍🏽"_s, u"按大纲整理（5 字）"_s},
    };
    for (const auto& o : outlines)
        EXPECT_EQ(SummaryTab::outlineText(o.outline), o.line) << o.outline.value_or(u"(none)"_s).toStdString();
}

TEST_F(SessionPaneTest, TheSummaryStreamsWhileItIsWrittenThenShows)
{
    const SessionMeta meta = full();
    // The fixture's recording already has a summary. It has to go before the page is made, so that
    // the run starts from the notice and its end can be recognised by the area.
    QFile::remove(path(u"summary.md"_s, meta.id));
    RecordingPrefs::setAutoClean(false);
    // The pause between pieces gives the page time to show the partial texts; an answer sent at
    // once could arrive as a single change.
    connect(Kind::openAICompatible).setPieceDelay(60);
    SessionPane& p = page(meta);
    SummaryTab& tab = *p.summary();
    EXPECT_EQ(tab.area(), u"notice"_s);

    // Both lists are filled from the change signals, so they hold the steps in between that a look
    // at the end would miss. They have to be connected before generate().
    QStringList seen;
    QObject::connect(&tab, &SummaryTab::jobTextChanged, &tab, [&] { seen.append(tab.jobText()); });
    QStringList areas;
    QObject::connect(&tab, &SummaryTab::areaChanged, &tab, [&] { areas.append(tab.area()); });
    p.controls()->appeared();
    p.controls()->generate();
    ASSERT_TRUE(waitFor([&] { return tab.area() == u"summary"_s; }, 60'000));

    // Only the first and the last area are fixed. What lies between them may vary with timing.
    EXPECT_EQ(areas.first(), u"progress"_s);
    EXPECT_EQ(areas.last(), u"summary"_s);
    // The text grew on screen piece by piece while the model sent it.
    seen.removeAll(QString());
    // Three texts are at least two visible steps of growth; fewer would mean the summary came as
    // good as whole.
    ASSERT_GE(seen.size(), 3) << seen.join(u" | "_s).toStdString();
    // Each text must begin with the one before it: pieces are added at the end, and what the
    // reader has already seen is not rewritten.
    for (qsizetype i = 1; i < seen.size(); ++i)
        EXPECT_TRUE(seen[i].startsWith(seen[i - 1])) << seen[i].toStdString();
    EXPECT_TRUE(tab.summaryText().contains(u"讲座笔记整理的方法"_s));
    // The button's title changes with the finished summary: there is now something to write again.
    EXPECT_EQ(p.controls()->buttonTitle(), u"重新生成"_s);
}

TEST_F(SessionPaneTest, AnEditIsSavedAsTypedAndARefusalKeepsTheEditor)
{
    const SessionMeta meta = full();
    AppModel& m = make();
    SessionPane& p = page(meta);
    SummaryTab& tab = *p.summary();

    // Saved as typed, the revision raised, the editor closed.
    tab.edit();
    EXPECT_EQ(tab.area(), u"editor"_s);
    EXPECT_EQ(tab.draftText(), fullSummary);
    // The leading blanks and the final line break are there to show that the text is not trimmed
    // or tidied on its way to the file, unlike a title.
    tab.setDraftText(u"  # 改过的\n\n- 一点 [00:00:30]\n"_s);
    // Taken before saving, so the check below sees the rise that the save itself causes.
    const int revision = m.revision();
    tab.save();
    EXPECT_EQ(library().summary(meta.id), u"  # 改过的\n\n- 一点 [00:00:30]\n"_s);
    EXPECT_GT(m.revision(), revision);
    settle();
    EXPECT_EQ(tab.area(), u"summary"_s);
    EXPECT_EQ(tab.draftError(), QString());

    // A write the disk refuses: the editor stays with the text and says why.
    tab.edit();
    tab.setDraftText(u"第二次改的，很长的一段总结文字"_s);
    {
        // The text is 15 characters, 45 bytes in UTF-8, so it cannot fit in 8 bytes and the write
        // is refused. Leaving the block lifts the limit for the second try.
        const FileSizeLimit limit(8);
        tab.save();
    }
    settle();
    EXPECT_EQ(tab.area(), u"editor"_s);
    EXPECT_EQ(tab.draftText(), u"第二次改的，很长的一段总结文字"_s);
    EXPECT_FALSE(tab.draftError().isEmpty());
    // A refused write must leave the earlier summary whole, neither emptied nor cut short at the
    // limit.
    EXPECT_EQ(library().summary(meta.id), u"  # 改过的\n\n- 一点 [00:00:30]\n"_s);
    // No new text is set: the draft kept by the editor is what gets stored.
    tab.save();
    EXPECT_EQ(library().summary(meta.id), u"第二次改的，很长的一段总结文字"_s);
    settle();
    EXPECT_EQ(tab.area(), u"summary"_s);
}

// An edit belongs to the summary it was started from. When the stored text has changed since, the
// first save is refused with a reason, and a second save counts as the user's decision to replace
// it.
TEST_F(SessionPaneTest, ASummaryWrittenAgainIsNotOverwrittenByAnOlderEdit)
{
    const SessionMeta meta = full();
    AppModel& m = make();
    SessionPane& p = page(meta);
    SummaryTab& tab = *p.summary();
    tab.edit();
    tab.setDraftText(u"按旧总结改的"_s);

    // Meanwhile the summary is written again.
    library().saveSummary(u"# 新总结\n\n- 新的一点\n"_s, meta.id);
    m.raiseRevision();
    settle();
    tab.save();
    // The refused save changes nothing on disk, and the editor keeps the draft so that the choice
    // stays with the user.
    EXPECT_EQ(library().summary(meta.id), u"# 新总结\n\n- 新的一点\n"_s);
    EXPECT_EQ(tab.area(), u"editor"_s);
    EXPECT_TRUE(tab.draftError().contains(u"重新生成过"_s)) << tab.draftError().toStdString();

    // Asked again: the user's text replaces the new summary, as they now asked for.
    tab.save();
    EXPECT_EQ(library().summary(meta.id), u"按旧总结改的"_s);
    settle();
    EXPECT_EQ(tab.area(), u"summary"_s);
}

// Three ways a line can end up: a time stamp in it decides, otherwise its wording is looked up in
// the transcript, and if neither helps the page says so for a while.
TEST_F(SessionPaneTest, ALineTracesBackToItsPassageOrSaysThereIsNone)
{
    const SessionMeta meta = full();
    SessionPane& p = page(meta);
    SummaryTab& tab = *p.summary();

    // 1 hour, 2 minutes and 3 seconds are 3723 seconds. The stamp is taken as it stands even
    // though it lies beyond the recording, whereas the time links further down are held to its
    // length.
    tab.traceSource(u"[01:02:03] **开场**：没有这么长"_s);
    EXPECT_EQ(p.source(), std::optional(3723.0));
    EXPECT_TRUE(p.sourceCard()->shown());
    // Cleared between the steps, so that a source left from the first line cannot pass for the
    // result of the next one.
    p.setSource(std::nullopt);

    // By the wording: the first paragraph that says it.
    tab.traceSource(u"留存比拉新重要，每周看一次留存曲线"_s);
    // An assertion and not an expectation, because the value is dereferenced two lines on; the
    // same holds for the index.
    ASSERT_TRUE(p.source());
    const auto paragraphs = model->readableParagraphs(meta.id);
    // The source is a time, not a paragraph. It is turned back into a paragraph to check that the
    // words are really there.
    const auto index = Transcript::paragraphIndex(paragraphs, *p.source());
    ASSERT_TRUE(index);
    EXPECT_TRUE(paragraphs[*index].text.contains(u"留存比拉新重要"_s));
    p.setSource(std::nullopt);

    tab.traceSource(u"完全无关"_s);
    EXPECT_FALSE(p.source());
    EXPECT_TRUE(p.noSource());
    ASSERT_TRUE(waitFor([&] { return !p.noSource(); }, 30'000)) << "it goes by itself";
}

TEST_F(SessionPaneTest, TheSourceCardListsThePassageWithItsNeighboursAndOpensItInTheTranscript)
{
    const SessionMeta meta = full();
    SessionPane& p = page(meta);
    const auto paragraphs = model->readableParagraphs(meta.id);
    // With three or more paragraphs, the two rows expected below prove that the card lists
    // neighbours and not the whole transcript.
    ASSERT_GE(paragraphs.size(), 3u);
    SourceCard& card = *p.sourceCard();
    EXPECT_FALSE(card.shown());

    // Inside the last paragraph: it and the one before, the last one highlighted.
    p.setSource(paragraphs.back().start + 1);
    EXPECT_TRUE(card.shown());
    EXPECT_EQ(card.title(), u"原话 · "_s + Transcript::clock(paragraphs.back().start + 1));
    ASSERT_EQ(card.rows()->rowCount(), 2);
    EXPECT_EQ(card.rows()->value(1, u"text"_s).toString(), paragraphs.back().text);
    EXPECT_FALSE(card.rows()->value(0, u"highlighted"_s).toBool());
    EXPECT_TRUE(card.rows()->value(1, u"highlighted"_s).toBool());

    // On the transcript tab the card does not show; the source stays.
    p.setTab(Tab::transcript);
    settle();
    EXPECT_FALSE(card.shown());
    p.setTab(Tab::summary);
    settle();
    EXPECT_TRUE(card.shown());

    // Created just before the call, so the count of one belongs to openInTranscript() and not to
    // the tab changes above.
    QSignalSpy scrolled(&p, &SessionPane::scrollTargetChanged);
    card.openInTranscript();
    EXPECT_EQ(p.tab(), Tab::transcript);
    EXPECT_FALSE(p.source());
    // The transcript goes to the start of the paragraph, one second before the source itself, so
    // the passage is read from its beginning. The source is cleared, which also closes the card.
    EXPECT_EQ(p.scrollTarget(), std::optional(paragraphs.back().start));
    EXPECT_EQ(scrolled.count(), 1);
}

TEST_F(SessionPaneTest, TheSummaryButtonSaysWhatItWillDo)
{
    SessionMeta fresh = addRecording(9, u"新录音"_s);
    library().saveTranscript({{0, 5, u"你好"_s}}, fresh.id);
    SessionMeta failed = full();
    SessionMeta summarised = full();
    // The summary in the file is Chinese while the recording asks for English. That difference
    // puts the language into the button's title.
    SessionMeta english = full();
    english.outputLanguage = u"english"_s;
    english.summaryLanguage = u"zh"_s;
    library().save(english);
    const SessionMeta waiting = untranscribed();
    SessionMeta silent = addRecording(10, u"没人说话"_s);
    library().saveTranscript({}, silent.id);
    AppModel& m = make();
    // This recording does have a summary, yet the failure comes first: the button says "重试" and is
    // primary, where the one without a failure is secondary.
    m.setFailure(AppModel::FailedJob::summary, failed.id, u"服务没有回答"_s);

    // Without text there is nothing to summarise: the button waits (the tab says why).
    const struct {
        SessionMeta meta;
        QString title;
        QString kind;
        // Defaults to true, so just the two recordings without any text have to spell it out.
        bool can = true;
    } cases[] = {
        {fresh, u"生成总结"_s, u"primary"_s},
        {failed, u"重试"_s, u"primary"_s},
        {summarised, u"重新生成"_s, u"secondary"_s},
        {english, u"用 English 重新生成"_s, u"secondary"_s},
        {waiting, u"生成总结"_s, u"primary"_s, false},
        {silent, u"生成总结"_s, u"primary"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meta.title.toStdString());
        SessionPane& p = page(c.meta);
        EXPECT_EQ(p.controls()->buttonTitle(), c.title);
        EXPECT_EQ(p.controls()->buttonKind(), c.kind);
        EXPECT_FALSE(p.controls()->busy());
        EXPECT_EQ(p.controls()->canGenerate(), c.can);
    }

    // The language is stored with the recording at once; "" follows the settings again.
    SessionPane& p = page(english);
    // The empty string removes the recording's own choice: the stored field is then absent, not an
    // empty language.
    p.controls()->chooseLanguage(QString());
    settle();
    EXPECT_FALSE(library().meta(english.id)->outputLanguage);
    EXPECT_EQ(p.controls()->language(), QString());
    p.controls()->chooseLanguage(u"japanese"_s);
    // Read without settle(): the choice must be on disk as soon as the call returns.
    EXPECT_EQ(library().meta(english.id)->outputLanguage, u"japanese"_s);
}

// The template is worked out from what is stored with each recording, while the model is a choice
// of the moment: appeared() stands for coming back to the page and puts the selected profile back.
TEST_F(SessionPaneTest, TheTemplateComesFromTheRecordingAndAPickedModelIsForgottenOnReturn)
{
    const SessionMeta online = full();
    SessionMeta inPerson = untranscribed();
    SessionMeta custom = full();
    // The user's own template has to be in the store before the page looks its id up; otherwise it
    // would be treated like the deleted one below.
    TemplateStore::save({SummaryTemplate{u"mine"_s, u"我的模板"_s, u"写要点"_s}}, TemplateStore::fileURL());
    custom.summaryTemplate = u"mine"_s;
    library().save(custom);
    SessionMeta gone = full();
    // No template has this id. An online recording then gets "talk", the same as one that never
    // chose a template.
    gone.summaryTemplate = u"deleted"_s;
    library().save(gone);
    connect(Kind::openAICompatible);
    // A copy with a new id and name, so the two profiles differ in nothing that decides whether
    // they can be used.
    ProviderProfile other = profile;
    other.id = QUuid::createUuid();
    other.name = u"另一个"_s;
    providers->setProfiles({profile, other});
    providers->select(profile.id);

    const struct {
        SessionMeta meta;
        QString templateID;
    } cases[] = {{online, u"talk"_s}, {inPerson, u"meeting"_s}, {custom, u"mine"_s}, {gone, u"talk"_s}};
    for (const auto& c : cases) {
        SessionPane& p = page(c.meta);
        p.controls()->appeared();
        EXPECT_EQ(p.controls()->templateID(), c.templateID) << c.meta.title.toStdString();
    }
    SessionPane& p = page(custom);
    p.controls()->appeared();
    // One divider in the list, and the user's own template as its last entry.
    EXPECT_EQ(column(p.controls()->templates(), u"divider"_s).count(u"true"_s), 1);
    EXPECT_EQ(column(p.controls()->templates(), u"value"_s).last(), u"mine"_s);
    // The controls name a profile by its id as text without braces. A string with braces would not
    // match, in this check or in the choice below.
    EXPECT_EQ(p.controls()->profile(), profile.id.toString(QUuid::WithoutBraces));
    p.controls()->chooseProfile(other.id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(p.controls()->profileName(), u"另一个 · "_s + other.model);
    p.controls()->appeared();
    EXPECT_EQ(p.controls()->profile(), profile.id.toString(QUuid::WithoutBraces));
}

// One page is taken through the states in turn: no report, being built, failed, stored but stale,
// and current. Each step builds on the one before, so their order matters.
TEST_F(SessionPaneTest, TheReportCardStatusAndStaleNoticeFollowTheReportsState)
{
    SessionMeta meta = full();
    QFile::remove(path(u"report.json"_s, meta.id));
    AppModel& m = make();
    connect(Kind::openAICompatible, [](const ModelExchange&) {
        // The answer is not an outline a report could be built from, so the job must end in an
        // error. The 400 ms keep the progress on screen long enough to be seen.
        ModelAnswer slow = ModelAnswer::of(u"不是提纲"_s);
        slow.delayMs = 400;
        return slow;
    });
    SessionPane& p = page(meta);
    SessionReport& report = *p.report();
    EXPECT_TRUE(report.cardShown());
    EXPECT_EQ(report.status(), u"none"_s);

    // While the report is built: no card; its progress on every tab.
    report.generate();
    ASSERT_TRUE(waitFor([&] { return report.status() == u"progress"_s; }));
    EXPECT_FALSE(report.cardShown());
    // The job's line moves on as the report is built; the card's follows it a turn later.
    EXPECT_TRUE(waitFor([&] { return report.compactLine() == u"报告："_s + m.reportJobs().value(meta.id); }))
        << report.compactLine().toStdString();
    // Failed: the card again, and the error.
    ASSERT_TRUE(waitFor([&] { return report.status() == u"error"_s; }, 60'000));
    EXPECT_TRUE(report.cardShown());
    EXPECT_TRUE(report.errorText().startsWith(u"网页报告没有整理成："_s));

    // Stored from an earlier summary: the report shows, with the stale notice.
    m.setError(AppModel::ErrorMap::report, meta.id, std::nullopt);
    // The argument is the summary the report was made from. It differs from the one in the
    // library, and that makes the report stale.
    library().saveReport(fullReport(u"更早的总结"_s), meta.id);
    m.raiseRevision();
    settle();
    EXPECT_FALSE(report.cardShown());
    EXPECT_TRUE(p.showsReport());
    EXPECT_TRUE(report.staleShown());
    p.setShowText(true);
    settle();
    EXPECT_FALSE(report.staleShown()) << "only while the report view shows";
    // Now made from the very summary that is stored, so the notice must stay away even with the
    // report view showing again.
    library().saveReport(fullReport(fullSummary), meta.id);
    p.setShowText(false);
    m.raiseRevision();
    settle();
    EXPECT_FALSE(report.staleShown());

    // In person: never a card.
    SessionMeta inPerson = full();
    inPerson.kind = RecordingKind::inPerson;
    library().save(inPerson);
    // Without a report file an online recording would show the card, as at the top of this test;
    // here the kind alone keeps it away.
    QFile::remove(path(u"report.json"_s, inPerson.id));
    EXPECT_FALSE(page(inPerson).report()->cardShown());
}

// The ticks only choose which corrections become replacement rules. Adding them settles the whole
// card, and the unticked ones do not come back.
TEST_F(SessionPaneTest, TheCorrectionsCardAddsOnlyTheTickedOnes)
{
    const SessionMeta meta = full();
    library().saveReport(fullReport(fullSummary, {{u"章三"_s, u"张三"_s}, {u"欧拉奇"_s, u"Orlatch"_s},
                                                  {u"留存率儿"_s, u"留存率"_s}}),
                         meta.id);
    AppModel& m = make();
    SessionPane& p = page(meta);
    SessionReport& report = *p.report();
    ASSERT_EQ(report.status(), u"corrections"_s);
    EXPECT_EQ(report.correctionsTitle(), u"网页报告里改正了 3 处转写错的词"_s);
    // Every correction starts ticked, so the toggles below take choices away.
    EXPECT_EQ(column(report.corrections(), u"ticked"_s), (QStringList{u"true"_s, u"true"_s, u"true"_s}));

    // A correction is named by the wrong word, the first of its pair, and not by its row.
    report.toggleCorrection(u"章三"_s);
    report.toggleCorrection(u"留存率儿"_s);
    EXPECT_EQ(column(report.corrections(), u"ticked"_s), (QStringList{u"false"_s, u"true"_s, u"false"_s}));
    EXPECT_TRUE(report.canAddCorrections());
    report.toggleCorrection(u"欧拉奇"_s);
    EXPECT_FALSE(report.canAddCorrections()) << "everything unticked";
    // Ticked again so that exactly one correction is left to add, and it is neither the first nor
    // the last of the list.
    report.toggleCorrection(u"欧拉奇"_s);

    report.addCorrections();
    settle();
    QStringList finds;
    for (const ReplacementRule& rule : m.replacementRules())
        finds += rule.find;
    EXPECT_EQ(finds, (QStringList{u"欧拉奇"_s}));
    // That the card was dealt with is stored in the report itself, so it stays closed when the
    // page is opened later.
    EXPECT_EQ(library().report(meta.id)->correctionsHandled, true);
    EXPECT_EQ(report.status(), u"none"_s);
}

TEST_F(SessionPaneTest, EachNoticeShowsInItsCase)
{
    SessionMeta shortOne = addRecording(10, u"试录"_s);
    shortOne.awaitingKeep = true;
    // 2.5 seconds are rounded up to the 3 in the text. The English words would suggest a wrong
    // language, but the keep card comes first and holds that hint back.
    shortOne.duration = 2.5;
    library().save(shortOne);
    library().saveTranscript({{0, 2, u"the test is on"_s}}, shortOne.id);
    SessionMeta english = addRecording(11, u"英文讲座"_s);
    library().saveTranscript({{0, 5, u"the talk starts with the first users"_s}}, english.id);
    SessionMeta gaps = addRecording(12, u"中间断了"_s);
    // The text ends at 1000 s, which is 16:40, and the recording at 3000 s, which is 50:00. The
    // 2000 s between them are the 33:20 of the notice.
    gaps.duration = 3000;
    library().save(gaps);
    library().saveTranscript({{0, 1000, u"前面一千秒"_s}}, gaps.id);
    SessionMeta almost = addRecording(13, u"差一秒"_s);
    // The length is 1204 s and the text ends at 5 s, which leaves 1199 s without words, one second
    // less than twenty minutes. No gap is shown for it.
    almost.duration = 1199 + 5;
    library().save(almost);
    library().saveTranscript({{0, 5, u"开头"_s}}, almost.id);
    const SessionMeta waiting = untranscribed();
    AppModel& m = make();

    {
        PageNotices& n = *page(shortOne).notices();
        EXPECT_TRUE(n.keepShown());
        EXPECT_EQ(n.keepText(), u"这段只录了 3 秒，像是试录或录错了。"_s);
        EXPECT_EQ(n.hint(), QString()) << "never beside the keep card";
    }
    {
        PageNotices& n = *page(english).notices();
        EXPECT_FALSE(n.keepShown());
        EXPECT_EQ(n.hint(), u"en-US"_s);
        // The hint names both sides: the language the words look like and the one the recording
        // was transcribed with.
        EXPECT_EQ(n.hintText(), u"这条录音看起来是「英语（美国）」，但转写时用的识别语言是「普通话（简体）」，可能选错了。"_s);
        EXPECT_EQ(n.hintButton(), u"用「英语」重新转写"_s);
        n.dismissHint();
        settle();
        EXPECT_EQ(n.hint(), QString());
    }
    {
        PageNotices& n = *page(gaps).notices();
        EXPECT_EQ(n.gapText(), u"16:40–50:00 这段时间（共 33:20）没有转写出文字：可能本来没人说话，也可能是识别中途停了。"_s);
        EXPECT_FALSE(n.canRetranscribe()) << "no audio.m4a";
        // Transcribing again needs the sound file. Any content will do here, and the raised
        // revision makes the notices look at the disk again.
        writeFile(library().audioURL(gaps.id), "audio");
        m.raiseRevision();
        settle();
        EXPECT_TRUE(n.canRetranscribe());
    }
    EXPECT_EQ(page(almost).notices()->gapText(), QString());
    {
        SessionPane& p = page(waiting);
        PageNotices& n = *p.notices();
        // The list of languages is supplied by the test, so the result does not depend on the
        // speech models installed on this computer. It must be set before checkSpeechModels(),
        // which asks for it.
        n.speechLanguagesWithModel = [] { return SpeechLanguages::all(); };
        n.checkSpeechModels();
        EXPECT_TRUE(n.notTranscribed());
        // The answer of the check may come later than the call, so the text is waited for and not
        // read once.
        EXPECT_TRUE(waitFor([&] {
            return n.notTranscribedText() == u"这条录音还没转成文字（录的时候语音识别模型没准备好）。声音已经保存好了。"_s;
        })) << n.notTranscribedText().toStdString();
        EXPECT_FALSE(n.withoutModel());
        EXPECT_EQ(n.otherLanguageButton(), QString());
        EXPECT_EQ(n.gapText(), QString());
        // The error of an actual attempt replaces the general explanation on the card.
        m.setError(AppModel::ErrorMap::transcribe, waiting.id, u"识别模型下载不了"_s);
        settle();
        EXPECT_EQ(n.notTranscribedText(), u"识别模型下载不了"_s);

        // Being recorded: none of them.
        SessionMeta current = waiting;
        recorder->setCurrent(current);
        settle();
        EXPECT_FALSE(n.notTranscribed());
        // Once the recording is no longer the current one the card returns, so it was held back
        // and not dismissed.
        recorder->setCurrent(std::nullopt);
        settle();
        EXPECT_TRUE(n.notTranscribed());
    }
    // Transcribing: no tab card while its job runs.
    const SessionMeta running = transcribing(m);
    EXPECT_FALSE(page(running).notices()->notTranscribed());

    // Its language has no speech model here (Debian brings US English only): the card says
    // why the text waits and offers a language that has one, instead of a "转成文字" that
    // would fail again.
    {
        PageNotices& n = *page(waiting).notices();
        // The error set above would otherwise stand in place of the text about the missing model.
        m.setError(AppModel::ErrorMap::transcribe, waiting.id, std::nullopt);
        n.speechLanguagesWithModel = [] { return QStringList{u"en-US"_s}; };
        n.checkSpeechModels();
        ASSERT_TRUE(waitFor([&] { return n.withoutModel(); }));
        EXPECT_EQ(n.notTranscribedText(),
                  u"这台电脑上没有「%1」的语音模型，所以这条录音还没转成文字。声音已经保存好了：用有模型的语言重新转写，"
                  u"或者在设置 › 录制里装上模型后再点「转成文字」。"_s.arg(SpeechLanguages::label(waiting.locale)));
        EXPECT_EQ(n.otherLanguage(), u"en-US"_s);
        EXPECT_EQ(n.otherLanguageButton(), u"用「英语」重新转写"_s);
        n.retranscribeInOther();
        ASSERT_TRUE(m.jobs().contains(waiting.id));
        // The job's status names the language, which shows that it runs in the offered language
        // and not in the one stored with the recording.
        EXPECT_TRUE(m.jobs().value(waiting.id).status.contains(SpeechLanguages::label(u"en-US"_s)))
            << m.jobs().value(waiting.id).status.toStdString();
    }
}

TEST_F(SessionPaneTest, TheGapListWritesEachStretchWithAnEnDash)
{
    // 1200 s are 20:00 and 3900 s are 1:05:00: hours are written only where there are some.
    // Stretches are joined by "、", and an empty list gives an empty text, which means no notice.
    EXPECT_EQ(PageNotices::rangesText({{0, 1200}, {2400, 3900}}), u"00:00–20:00、40:00–1:05:00"_s);
    EXPECT_EQ(PageNotices::rangesText({}), QString());
}

TEST_F(SessionPaneTest, LinksOpenOnlyWhatMaySafelyOpen)
{
    const SessionMeta meta = full();
    const SessionMeta other = untranscribed(u"另一条"_s);
    SessionPane& p = page(meta);
    p.setAskOpen(true);

    // Time links: only finite times, held to the recording.
    const struct {
        QString link;
        std::optional<double> source;
    } times[] = {
        {u"kest-seek:65"_s, 65},
        {u"kest-seek:-5"_s, 0},
        {u"kest-seek:99999"_s, 1800},
        {u"kest-seek:nan"_s, std::nullopt},
        {u"kest-seek:inf"_s, std::nullopt},
        {u"kest-seek:1e400"_s, std::nullopt},
        {u"kest-seek:"_s, std::nullopt},
        {u"kest-seek:abc"_s, std::nullopt},
    };
    for (const auto& t : times) {
        SCOPED_TRACE(t.link.toStdString());
        // Both are set back before each link, so every case shows its own effect: a link that is
        // taken sets the source and closes the ask area, a refused one leaves both as they were.
        p.setSource(std::nullopt);
        p.setAskOpen(true);
        EXPECT_EQ(p.openLink(t.link), t.source.has_value());
        EXPECT_EQ(p.source(), t.source);
        EXPECT_EQ(p.askOpen(), !t.source.has_value());
    }
    EXPECT_TRUE(handedOn.isEmpty()) << "time links never leave the page";

    // Web and mail links go to the window; other schemes open nothing.
    const struct {
        QString link;
        bool handed;
    } links[] = {
        {u"https://example.com/a"_s, true},  {u"http://example.com"_s, true},  {u"mailto:a@example.com"_s, true},
        {u"javascript:alert(1)"_s, false},   {u"file:///etc/passwd"_s, false}, {u"data:text/html,x"_s, false},
        {u"ftp://example.com"_s, false},     {u"x-other:thing"_s, false},      {u"JAVASCRIPT:alert(1)"_s, false},
        {u"orlatch://open/"_s + other.id + u"?t=10"_s, true},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.link.toStdString());
        // Emptied for each link, so the size says whether this very link was passed on, and just
        // once.
        handedOn.clear();
        EXPECT_EQ(p.openLink(l.link), l.handed);
        EXPECT_EQ(handedOn.size(), l.handed ? 1 : 0);
    }

    // A citation: only a listed recording, at its moment held to its length.
    EXPECT_FALSE(p.openLink(u"kest-open:20990101-000000-none@10"_s));
    EXPECT_EQ(model->route(), Route::record());
    EXPECT_TRUE(p.openLink(u"kest-open:"_s + other.id + u"@99999"_s));
    EXPECT_EQ(model->route(), Route::session(other.id));
    // The moment asked for, 99999, is cut to the 600 s of the other recording, not to the 1800 s
    // of the one on this page.
    EXPECT_EQ(model->pendingSeek(), (AppModel::SeekRequest{other.id, 600}));
}

TEST_F(SessionPaneTest, TheReportViewStaysOnTheRecordingsFiles)
{
    const SessionMeta meta = full();
    SessionPane& p = page(meta);
    ReportWebView& view = *p.reportView();
    const QString folder = library().folder(meta.id);
    const QUrl pageUrl = view.url();
    ASSERT_TRUE(pageUrl.isLocalFile());
    // Makes the slide a real file in the recording's folder, one of the addresses a link in the
    // report may open inside the view.
    writeFile(folder + u"/slides/slide-1.jpg"_s, "jpeg");
    using N = ReportWebView::Navigation;

    // `clicked`: the user clicked in the view just before (a page's script alone opens nothing outside).
    const struct {
        QUrl url;
        N navigation;
        // Each row says what the view was told beforehand. The same web or mail address is handed
        // on after a click and dropped without one.
        bool clicked;
        bool allowed;
        // An address given to the window is still refused by the view: `allowed` is false in those
        // rows, because the report itself must stay where it is.
        QString handed;
    } cases[] = {
        {pageUrl, N::typed, false, true, {}},
        {pageUrl, N::reload, false, true, {}},
        {QUrl(pageUrl.toString() + u"#s1"_s), N::linkClicked, false, true, {}},
        {QUrl::fromLocalFile(folder + u"/slides/slide-1.jpg"_s), N::linkClicked, false, true, {}},
        {QUrl::fromLocalFile(folder + u"/../"_s), N::linkClicked, true, false, {}},
        {QUrl(u"file:///etc/passwd"_s), N::linkClicked, true, false, {}},
        {QUrl(u"file:///etc/passwd"_s), N::other, true, false, {}},
        {QUrl(u"https://example.com/x"_s), N::other, true, false, {}},
        {QUrl(u"https://example.com/x"_s), N::linkClicked, true, false, u"https://example.com/x"_s},
        {QUrl(u"https://example.com/x"_s), N::linkClicked, false, false, {}},
        {QUrl(u"mailto:a@example.com"_s), N::linkClicked, true, false, u"mailto:a@example.com"_s},
        {QUrl(u"mailto:a@example.com"_s), N::linkClicked, false, false, {}},
        {QUrl(u"javascript:alert(1)"_s), N::linkClicked, true, false, {}},
        {QUrl(u"data:text/html,hi"_s), N::linkClicked, true, false, {}},
        {QUrl(u"kest-seek:nan"_s), N::linkClicked, true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString() + (c.clicked ? " clicked" : " by script"));
        handedOn.clear();
        // The click is reported just before the navigation it belongs to, in the order the view
        // would see them.
        if (c.clicked)
            view.userActed();
        EXPECT_EQ(view.accepts(c.url, c.navigation, true), c.allowed);
        EXPECT_EQ(handedOn, c.handed.isEmpty() ? QStringList() : QStringList{c.handed});
        // One click opens one address: what the page tries next needs another.
        EXPECT_FALSE(view.accepts(QUrl(u"https://example.com/again"_s), N::linkClicked, true));
        EXPECT_FALSE(handedOn.contains(u"https://example.com/again"_s));
    }
    // Among the links tried was a time link with "nan", which must not have set a source.
    EXPECT_FALSE(p.source()) << "nothing above played: " << p.source().value_or(-1);

    // A time link of the report, whichever recording it names, plays this one; no t is 0.
    EXPECT_FALSE(view.accepts(QUrl(u"orlatch://open/"_s + meta.id + u"?t=70"_s), N::linkClicked, true));
    EXPECT_EQ(p.source(), std::optional(70.0));
    EXPECT_FALSE(view.accepts(QUrl(u"kest://open/20990101-000000-none"_s), N::linkClicked, true));
    EXPECT_EQ(p.source(), std::optional(0.0));

    // What the page may fetch: its folder and inline data only.
    EXPECT_TRUE(ReportRequests::allows(pageUrl, folder));
    EXPECT_TRUE(ReportRequests::allows(QUrl(u"data:image/png;base64,AAAA"_s), folder));
    EXPECT_FALSE(ReportRequests::allows(QUrl(u"https://example.com/favicon-32x32.png"_s), folder));
    EXPECT_FALSE(ReportRequests::allows(QUrl(u"file:///etc/hosts"_s), folder));
    // The folder's path is also the beginning of this one's text. The comparison has to end at a
    // folder boundary, or a neighbouring folder would pass.
    EXPECT_FALSE(ReportRequests::allows(QUrl::fromLocalFile(folder + u"-other/x.png"_s), folder));
}

TEST_F(SessionPaneTest, TheReportLoadsAgainOnlyWhenItsStampChanges)
{
    const SessionMeta meta = full();
    AppModel& m = make();
    SessionPane& p = page(meta);
    ReportWebView& view = *p.reportView();
    // The spy must exist before attach(), which asks for the first load; that one is the count of
    // 1 expected next.
    QSignalSpy loads(&view, &ReportWebView::load);
    view.attach();
    ASSERT_EQ(loads.count(), 1);
    const QString stamp = view.version();

    // Renders that change nothing of the report do not load it again.
    m.raiseRevision();
    settle();
    // The marks are a file of the same recording, so the page does have something new to show, but
    // nothing in the report depends on them.
    library().saveMarks({{5, u"新标记"_s, std::nullopt}}, meta.id);
    m.raiseRevision();
    settle();
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(view.version(), stamp);

    // A report built again: a new stamp, one load.
    Report again = fullReport(fullSummary);
    // The content stays the same and only the time of creation moves by a minute, which is enough
    // for a new stamp.
    again.createdAt = again.createdAt.addSecs(60);
    library().saveReport(again, meta.id);
    m.raiseRevision();
    settle();
    EXPECT_NE(view.version(), stamp);
    EXPECT_EQ(loads.count(), 2);
}

// Rows must be changed, inserted or removed one by one. A model reset would give the view a whole
// new list for a single changed item.
TEST_F(SessionPaneTest, AChangedFileUpdatesTheRowsInPlace)
{
    const SessionMeta meta = full();
    AppModel& m = make();
    SessionPane& p = page(meta);
    // The same model object is watched throughout, so the spies would stay silent if the page
    // replaced it.
    RowListModel* line = p.head()->metaLine();
    // The spies are set once the page is filled, so its first rows do not count.
    QSignalSpy resets(line, &QAbstractItemModel::modelReset);
    QSignalSpy changes(line, &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(line, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(line, &QAbstractItemModel::rowsRemoved);
    QSignalSpy titles(p.head(), &SessionHead::titleChanged);
    QSignalSpy summaries(p.summary(), &SummaryTab::summaryChanged);

    // The recording had two marks and now has three. The item stays in its place and only its text
    // changes, hence one dataChanged and no inserted or removed row.
    library().saveMarks({{65, u"记住这句"_s, MarkKind::quote}, {400, {}, std::nullopt}, {500, {}, std::nullopt}},
                        meta.id);
    m.raiseRevision();
    settle();
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    // The first argument of dataChanged is the upper left index of the changed range. Row 4 comes
    // after the date, the duration, the kind and the slides.
    EXPECT_EQ(changes[0][0].toModelIndex().row(), 4);  // the marks item, and only it
    EXPECT_EQ(p.head()->metaLine()->value(4, u"text"_s).toString(), u"3 个标记"_s);
    EXPECT_EQ(titles.count(), 0);
    EXPECT_EQ(summaries.count(), 0) << "the summary did not change";

    // Without the index there are no slides to count, so their item leaves the line as one removed
    // row while the others stay.
    QFile::remove(library().slidesIndexURL(meta.id));
    m.raiseRevision();
    settle();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removes.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
}

TEST_F(SessionPaneTest, MediaAreThereWithAudioOrAVideo)
{
    const SessionMeta both = full();
    SessionMeta audioOnly = untranscribed(u"只有声音"_s);
    SessionMeta nothing = addRecording(14, u"什么都没有"_s);
    SessionMeta videoOnly = addRecording(15, u"只有视频"_s);
    writeFile(path(u"talk.mp4"_s, videoOnly.id), "video");
    const struct {
        SessionMeta meta;
        bool media;
        // A video counts as media by itself: the last recording has no separate audio, yet both
        // answers are true.
        bool video;
    } cases[] = {{both, true, true}, {audioOnly, true, false}, {nothing, false, false}, {videoOnly, true, true}};
    for (const auto& c : cases) {
        SessionPane& p = page(c.meta);
        EXPECT_EQ(p.hasMedia(), c.media) << c.meta.title.toStdString();
        EXPECT_EQ(p.hasVideo(), c.video) << c.meta.title.toStdString();
    }
}

// The page's one player: loaded once the page is on screen, played by time links,
// marking where it stands, and let go when the page leaves the screen.
TEST_F(SessionPaneTest, ThePlayerTakesTheFilesOnScreenPlaysLinksAndMarksItsTime)
{
    const SessionMeta meta = full(true, u"增长课"_s, 120);
    SessionPane& p = page(meta);
    // Making the page does not load anything yet; that waits for shown().
    EXPECT_FALSE(p.player()->available());
    p.markAtPlayback();  // nothing loaded: no mark
    p.shown();
    ASSERT_TRUE(waitFor([&] { return p.player()->available(); }, 30'000));
    EXPECT_TRUE(p.player()->hasVideo());
    EXPECT_TRUE(p.dock()->hasMark());

    // Reads the marks from the library each time, so the checks see what was stored and not what
    // the page may hold.
    const auto markTimes = [&] {
        std::vector<double> times;
        for (const Mark& m : library().marks(meta.id))
            times.push_back(m.time);
        return times;
    };
    p.markAtPlayback();  // paused at the start: no mark
    // These are the two marks the recording came with.
    EXPECT_EQ(markTimes(), (std::vector<double>{65, 400}));

    EXPECT_TRUE(p.openLink(u"kest-seek:40"_s));
    // Playing from a second before; the clock may already have moved on a little.
    EXPECT_NEAR(p.player()->clock()->time(), 39, 0.25);
    // Paused before seeking, so the clock stands still at 30 and the new mark can be compared
    // exactly.
    p.player()->pause();
    p.player()->seek(30);
    p.markAtPlayback();
    // The new mark comes first although it was added last: the marks are kept in order of time.
    EXPECT_EQ(markTimes(), (std::vector<double>{30, 65, 400}));

    p.hidden();
    EXPECT_FALSE(p.player()->available());
}

TEST_F(SessionPaneTest, TheFileSizeReadsAsTheFileManagerWritesIt)
{
    writeFile(home.path(u"a.bin"_s), QByteArray(1'234'567, 'a'));
    // 1,234,567 bytes are shown rounded to one decimal place.
    EXPECT_EQ(SessionPane::fileSizeText(home.path(u"a.bin"_s)), u"1.2 MB"_s);
    // A file that is not there reads as an empty one, with no error.
    EXPECT_EQ(SessionPane::fileSizeText(home.path(u"missing"_s)), u"0 字节"_s);
    L10n::useInterfaceLanguage(true);
    EXPECT_EQ(SessionPane::fileSizeText(home.path(u"missing"_s)), u"0 bytes"_s);
    // The interface language is shared by the whole program, so it is set back here for the tests
    // that follow.
    L10n::useInterfaceLanguage(false);
}
