/*
 * Checks the state AppModel keeps and how it tells others about it: what construction loads, the
 * order of signals, the log, the quit warning, and its ties to the recorder, the settings and the
 * start switches. Settings, files and stub services have to be in place before make(), because the
 * constructor picks them up. The stubs only note their calls, which the tests read afterwards.
 * Work put off to the next turn is let through with settle(), while delayed or background work is
 * awaited with waitFor(), so a check placed before either shows that nothing has happened yet.
 */
#include "ModelFixture.h"

#include "ai/LLMClient.h"
#include "ai/LocalAIServer.h"
#include "base/BackgroundPool.h"
#include "base/Settings.h"
#include "core/AppLog.h"
#include "core/AppPaths.h"
#include "services/RecordingPrefs.h"

#include <QJsonArray>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Reads the file as it is on disk, so call AppLog::flush() first or the latest lines may be
// absent.
QString logText() { return QString::fromUtf8(readFile(AppLog::folder() + u"/orlatch.log"_s)); }

// Notes each command as id, space, command, so that a single string comparison covers both the
// recording and what was to be done with it.
class RecordingAutomation : public AutomationService {
public:
    void runCommand(AppModel&, const QString& id, const QString& command) override
    {
        calls.push_back(id + u' ' + command);
    }
    std::vector<QString> calls;
};

class RecordingAsk : public AskService {
public:
    void runAskAllCheck(AppModel&, const QString& path) override { paths.push_back(path); }
    std::vector<QString> paths;
};

// Starts no worker, so imported items stay queued and can be examined. The list holds the demo
// flag of each start, and its length gives the number of starts.
class RecordingExchange : public ExchangeService {
public:
    void startImportWorker(AppModel&, bool demo) override { workerStarts.push_back(demo); }
    std::vector<bool> workerStarts;
};

}  // namespace

using AppModelTest = ModelFixture;

TEST_F(AppModelTest, FirstStartWithEmptyDefaults)
{
    AppModel& m = make();
    EXPECT_EQ(m.hotKey(AppModel::HotKeyRole::record), (HotKeyCombo{15, 0x1900}));
    EXPECT_EQ(m.hotKey(AppModel::HotKeyRole::mark), (HotKeyCombo{46, 0x1900}));
    EXPECT_EQ(m.hotKey(AppModel::HotKeyRole::pause), (HotKeyCombo{35, 0x1900}));
    EXPECT_EQ(m.route(), Route::record());
    EXPECT_EQ(m.revision(), 1);
    EXPECT_EQ(m.rulesVersion(), 0);
    EXPECT_TRUE(m.sessions().empty());
    EXPECT_TRUE(m.jobs().isEmpty());
    EXPECT_TRUE(m.summaryErrors().isEmpty());
    EXPECT_TRUE(m.imports().items.empty());
    EXPECT_FALSE(m.pendingSeek());
    // Differs from the model's first revision, 1, so an index that was never built cannot pass for
    // a current one.
    EXPECT_EQ(m.searchIndex().revision, -1);
    EXPECT_EQ(m.dataRoot(), AppPaths::root());
}

TEST_F(AppModelTest, ConstructionLoadsTheLibraryAndTheUsersFiles)
{
    const QString root = AppPaths::root();
    const SessionMeta older = addRecording(1, u"第一讲"_s);
    const SessionMeta newer = addRecording(2, u"第二讲"_s);
    // The replacement is not in the word file below, so the term has to be added to the vocabulary
    // by the backfill.
    writeFile(root + u"/replacements.json"_s, R"([{"find":["克劳"],"replacement":"Claude"}])");
    // The second line repeats the first in another case. The first spelling is kept, and metadata
    // is keyed by the lower-case form.
    writeFile(root + u"/vocabulary.txt"_s, "Walfer\nwalfer\nOpenAI");
    // Only one of the two words has metadata, so the other has to be filled in as legacy while
    // this one keeps its manual source.
    writeFile(root + u"/vocabulary-meta.json"_s, R"({"openai":{"added":"2025-03-01T08:15:30Z","source":"manual"}})");
    writeFile(root + u"/voices.json"_s,
              R"([{"id":"7B3E2A44-1111-4C2B-9E5D-0123456789AB","name":"王老师","voice":[0.6,0.8],"samples":3,"updated":760000000}])");
    // A valid combination next to an unreadable one: this comes back as key 2 with 0x1200, while
    // the mark key falls back to its default without affecting this one.
    HotKeyCombo{2, HotKeyCombo::control | HotKeyCombo::shift}.store(RecordingPrefs::Keys::recordHotKey);
    Settings::standard().set(RecordingPrefs::Keys::markHotKey, u"not a combination"_s);

    AppModel& m = make();
    ASSERT_EQ(m.sessions().size(), 2u);
    EXPECT_EQ(m.sessions()[0].id, newer.id);  // newest first
    EXPECT_EQ(m.sessions()[1].id, older.id);
    EXPECT_EQ(m.revision(), 1);
    EXPECT_EQ(m.replacementRules(), (std::vector<ReplacementRule>{{{u"克劳"_s}, u"Claude"_s}}));
    // Rules loaded from disk do not count as a change; the version rises only when rules are
    // assigned to the running model.
    EXPECT_EQ(m.rulesVersion(), 0);
    ASSERT_EQ(m.voiceBook().size(), 1u);
    EXPECT_EQ(m.voiceBook()[0].name, u"王老师"_s);
    EXPECT_EQ(m.hotKey(AppModel::HotKeyRole::record), (HotKeyCombo{2, 0x1200}));
    EXPECT_EQ(m.hotKey(AppModel::HotKeyRole::mark), HotKeyCombo::defaultMark);  // undecodable: the default
    // The fallback is held in the model only: the unreadable setting is left as the user had it.
    EXPECT_EQ(Settings::standard().string(RecordingPrefs::Keys::markHotKey), u"not a combination"_s);

    // The backfill: terms without metadata date from the word file, and every rule's term is listed.
    EXPECT_EQ(m.vocabulary(), (QStringList{u"Walfer"_s, u"OpenAI"_s, u"Claude"_s}));
    EXPECT_EQ(m.vocabularyMeta().value(u"walfer"_s).source, VocabularySource::legacy);
    EXPECT_EQ(m.vocabularyMeta().value(u"openai"_s).source, VocabularySource::manual);
    EXPECT_EQ(m.vocabularyMeta().value(u"claude"_s).source, VocabularySource::rule);
    // The backfill is also written to disk during construction, both the metadata and the word
    // list, where the duplicate is gone and the rule's term comes last.
    const QByteArray meta = readFile(root + u"/vocabulary-meta.json"_s);
    EXPECT_TRUE(meta.contains("\"walfer\"") && meta.contains("\"claude\"")) << meta.toStdString();
    EXPECT_EQ(readFile(root + u"/vocabulary.txt"_s), "Walfer\nOpenAI\nClaude");
}

// The app's start: the window comes up while a worker reads the library, the newest rows first.
TEST_F(AppModelTest, ALibraryReadAsideArrivesNewestFirstThenWhole)
{
    constexpr int count = 45;  // more than one screenful
    for (int i = 0; i < count; ++i) {
        // Each recording is a day later than the one before, so no two share a date and newest
        // first is the reverse of the order of creation.
        SessionMeta meta = library().create(RecordingKind::online, u"zh-CN"_s,
                                            QDateTime(QDate(2025, 1, 1), QTime(9, 0), QTimeZone::utc()).addDays(i));
        meta.state = SessionMeta::State::ready;
        library().save(meta);
    }
    QStringList expected;
    for (const SessionMeta& meta : library().all())
        expected.append(meta.id);
    const auto ids = [](const std::vector<SessionMeta>& list) {
        QStringList out;
        for (const SessionMeta& meta : list)
            out.append(meta.id);
        return out;
    };

    // Has to be set before make(), since construction begins the reading.
    services.readLibraryAside = true;
    AppModel& m = make();
    EXPECT_FALSE(m.libraryLoaded());
    EXPECT_TRUE(m.sessions().empty());
    std::vector<QStringList> parts;
    // The model is still empty at this point and the parts come in through the event loop, so
    // connecting after make() still catches both.
    QObject::connect(&m, &AppModel::sessionsChanged, &m, [&](const std::vector<SessionMeta>& list) {
        parts.push_back(ids(list));
    });
    int ranWith = -1;
    // Registered before the library is complete, so the callback has to be held back for the whole
    // list: it must see 45 recordings, not the 40 of the first part.
    m.whenLibraryLoaded([&] { ranWith = int(m.sessions().size()); });
    EXPECT_EQ(ranWith, -1);

    ASSERT_TRUE(waitFor([&] { return m.libraryLoaded(); }));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], expected.first(40));  // the newest, a sidebar's worth
    EXPECT_EQ(parts[1], expected);
    EXPECT_EQ(ranWith, count);
    int ranAgain = -1;
    m.whenLibraryLoaded([&] { ranAgain = int(m.sessions().size()); });
    EXPECT_EQ(ranAgain, count);  // at once now

    // A whole reading before the worker's parts arrive completes the library; the parts are not added twice.
    model.reset();
    AppModel& again = make();
    // Called before the event loop has run again, so it overtakes the worker, whose parts are
    // still to come.
    again.reloadSessions();
    EXPECT_TRUE(again.libraryLoaded());
    // Waits for the worker to end, and settle() then delivers whatever it had queued. Without
    // both, the comparison could pass before a late part had the chance to add its rows a second
    // time.
    const auto drained = [&] { return backgroundPool()->activeThreadCount() == 0; };
    ASSERT_TRUE(waitFor(drained));
    settle();
    EXPECT_EQ(ids(again.sessions()), expected);
}

TEST_F(AppModelTest, TheStartRenamesOldOutputsAFewRecordingsATurn)
{
    constexpr int count = 28;  // one a day of March
    std::vector<SessionMeta> made;
    for (int day = 1; day <= count; ++day) {
        made.push_back(addRecording(day, u"讲座 "_s + QString::number(day)));
        writeFile(path(u"old name.mp4"_s, made.back().id), "video");
    }
    // Counts the recordings whose video is found under the name the library gives it now; the
    // files were all written under another name.
    const auto renamed = [&] {
        return int(std::count_if(made.begin(), made.end(), [&](const SessionMeta& meta) {
            return QFileInfo::exists(library().newVideoURL(meta));
        }));
    };

    make();
    // Counted at every pass of the event loop from the model's start, whenever the library arrives:
    // some pass comes between two turns, with some recordings renamed and others not yet.
    QSet<int> seen;
    QTimer everyPass;
    // An interval of 0 makes the timer fire on each pass of the event loop, so it samples the
    // count between the model's own turns.
    everyPass.setInterval(0);
    QObject::connect(&everyPass, &QTimer::timeout, [&] { seen.insert(renamed()); });
    everyPass.start();
    ASSERT_TRUE(waitFor([&] { return renamed() == count; }));
    everyPass.stop();
    QStringList counts;
    for (const int n : seen)
        counts << QString::number(n);
    // A count strictly between 0 and 28 shows that the loop ran while the work was half done. If
    // only 0 and 28 were seen, all the renaming would have happened in one turn.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](int n) { return n > 0 && n < count; }))
        << "the event loop ran between no two turns; renamed counts seen: " << counts.join(u", "_s).toStdString();
    // The files are moved and not copied, so nothing is left under the old name.
    for (const SessionMeta& meta : made)
        EXPECT_FALSE(QFileInfo::exists(path(u"old name.mp4"_s, meta.id)));
}

TEST_F(AppModelTest, RouteSwitchMatchesExactly)
{
    // Matching is case-sensitive: "askall" opens the page while "askAll" falls back to the record
    // page. "session:" with nothing after it still gives a session route, with an empty id.
    const std::pair<QString, Route> cases[] = {
        {u"settings"_s, Route::settings()},     {u"help"_s, Route::help()},
        {u"vocabulary"_s, Route::vocabulary()}, {u"askall"_s, Route::askAll()},
        {u"series:周会"_s, Route::series(u"周会"_s)}, {u"session:abc"_s, Route::session(u"abc"_s)},
        {u"session:"_s, Route::session({})},    {u"Settings"_s, Route::record()},
        {u"askAll"_s, Route::record()},
    };
    for (const auto& [value, route] : cases) {
        // The switch is read when the model is built, so each case needs a new one.
        Settings::standard().set(u"KestRoute"_s, value);
        EXPECT_EQ(make().route(), route) << value.toStdString();
    }
}

TEST_F(AppModelTest, RunSwitchActsLaterOnAnExistingRecordingOnly)
{
    const SessionMeta meta = addRecording(1);
    auto automation = std::make_shared<RecordingAutomation>();
    services.automation = automation;
    Settings::standard().set(u"KestRun"_s, u"summary"_s);

    Settings::standard().set(u"KestRoute"_s, u"session:"_s);  // no such recording
    // Keeps the route it was built with, so the setting can be changed for the second model
    // without affecting this one.
    AppModel& without = make();
    Settings::standard().set(u"KestRoute"_s, u"session:"_s + meta.id);
    // Built beside the fixture's model so that both are alive and share the automation stub. The
    // single call at the end then shows that only this one acted.
    AppModel with(library(), services);
    settle();
    EXPECT_TRUE(automation->calls.empty());  // not before its delay
    ASSERT_TRUE(waitFor([&] { return !automation->calls.empty(); }));
    EXPECT_EQ(automation->calls, std::vector<QString>{meta.id + u" summary"_s});
    EXPECT_EQ(without.route(), Route::session({}));
}

TEST_F(AppModelTest, ImportSwitchesActOnlyWithACustomDataRoot)
{
    auto exchange = std::make_shared<RecordingExchange>();
    auto ask = std::make_shared<RecordingAsk>();
    services.exchange = exchange;
    services.ask = ask;
    // Two paths separated by "||"; a leading "~" stands for the home folder, as the second item's
    // URL shows.
    Settings::standard().set(u"KestImport"_s, u"/media/a talk.mp4||~/Music/b.m4a"_s);
    // Links are picked out of running text: the brackets are dropped, and an address without a
    // scheme gets https.
    Settings::standard().set(u"KestImportLink"_s, u"看这个 (https://www.example.com/watch?v=abc) 和 example.org/x"_s);
    Settings::standard().set(u"KestAskAll"_s, u"/tmp/questions.json"_s);
    RecordingPrefs::setLocale(u"en-US"_s);
    RecordingPrefs::setPendingOutline(u"一、开场"_s);
    SessionStore standardStore;
    AppModel plain(standardStore, services);  // kept alive past the ask-all delay
    settle();
    EXPECT_TRUE(plain.imports().items.empty());

    Settings::standard().set(AppPaths::dataRootKey, home.path(u"Lib"_s));
    // Drops the store made for the earlier root, so that make() works with the custom one just
    // set.
    store.reset();
    AppModel& m = make();
    ASSERT_EQ(m.imports().items.size(), 2u);  // the files at once
    const ImportItem& first = m.imports().items[0];
    const ImportItem& second = m.imports().items[1];
    EXPECT_EQ(first.origin.url, QUrl::fromLocalFile(u"/media/a talk.mp4"_s));
    EXPECT_EQ(first.name, u"a talk"_s);
    EXPECT_EQ(second.origin.url, QUrl::fromLocalFile(home.path(u"Music/b.m4a"_s)));
    EXPECT_EQ(first.locale, u"en-US"_s);
    EXPECT_EQ(first.outline, u"一、开场"_s);  // the first of a batch takes the outline, once
    EXPECT_TRUE(second.outline.isEmpty());
    // Taking the outline clears it, so a later import does not receive it again.
    EXPECT_EQ(RecordingPrefs::pendingOutline(), QString());
    EXPECT_TRUE(first.isQueued());

    settle();  // the links on the next turn
    ASSERT_EQ(m.imports().items.size(), 4u);
    EXPECT_EQ(m.imports().items[2].origin.url, QUrl(u"https://www.example.com/watch?v=abc"_s));
    EXPECT_EQ(m.imports().items[2].name, u"watch?v=abc"_s);
    EXPECT_EQ(m.imports().items[3].origin.url, QUrl(u"https://example.org/x"_s));
    EXPECT_TRUE(m.imports().items[3].isLink());
    // One start for the two files and one for the two links, neither of them as a demo.
    EXPECT_EQ(exchange->workerStarts, (std::vector<bool>{false, false}));

    // The questions 2 s later, and only for the model with the custom root.
    EXPECT_TRUE(ask->paths.empty());
    ASSERT_TRUE(waitFor([&] { return !ask->paths.empty(); }));
    settle();
    // The plain model was built first, so its delay would have run out by now too. One entry shows
    // that it asked nothing.
    EXPECT_EQ(ask->paths, std::vector<QString>{u"/tmp/questions.json"_s});
}

TEST_F(AppModelTest, ResetGuidesSwitch)
{
    Settings::standard().set(u"spotlight.recordTips"_s, true);
    Settings::standard().set(u"recordTipsSeen"_s, true);
    Settings::standard().set(u"KestResetGuides"_s, true);
    make();
    EXPECT_FALSE(Settings::standard().contains(u"spotlight.recordTips"_s));
    // The fallback is true, so only a stored false passes. In the same way the -1 below fails
    // unless a 0 was really written.
    EXPECT_FALSE(Settings::standard().boolValue(u"recordTipsSeen"_s, true));
    EXPECT_EQ(Settings::standard().integerValue(u"videoAutoShow"_s, -1), 0);
}

TEST_F(AppModelTest, AnnouncesBeforeStoringAndTellsWhatChangedAfter)
{
    AppModel& m = make();
    std::vector<QString> seen;  // what observers read at each signal
    // Each snapshot has to show the state before the change: setRoute() announces with route 0
    // still in place, and route 5 first appears in the announcement of the job that follows.
    QObject::connect(&m, &AppModel::willChange, [&] {
        seen.push_back(u"will: route %1, revision %2, jobs %3, sessions %4, rules %5"_s.arg(int(m.route().kind()))
                           .arg(m.revision())
                           .arg(m.jobs().size())
                           .arg(m.sessions().size())
                           .arg(m.replacementRules().size()));
    });
    QObject::connect(&m, &AppModel::routeChanged, [&] { seen.push_back(u"route"_s); });
    QObject::connect(&m, &AppModel::jobsChanged, [&] { seen.push_back(u"jobs"_s); });
    QObject::connect(&m, &AppModel::revisionChanged, [&](qint64 r) { seen.push_back(u"revision %1"_s.arg(r)); });
    QObject::connect(&m, &AppModel::sessionsChanged,
                     [&](const std::vector<SessionMeta>& s) { seen.push_back(u"sessions %1"_s.arg(s.size())); });
    QObject::connect(&m, &AppModel::replacementRulesChanged,
                     [&](const std::vector<ReplacementRule>& r) { seen.push_back(u"rules %1"_s.arg(r.size())); });

    m.setRoute(Route::help());
    m.setJob(u"a"_s, SummaryJob{u"正在校对转写稿…"_s, {}});
    m.raiseRevision();
    addRecording(3);
    // Adding the recording touches only the disk and sends no signal; the model learns of it here.
    // Reloading leaves the revision at 2.
    m.reloadSessions();
    m.assignReplacementRules({{{u"x"_s}, u"y"_s}});
    const std::vector<QString> expected = {
        u"will: route 0, revision 1, jobs 0, sessions 0, rules 0"_s, u"route"_s,
        u"will: route 5, revision 1, jobs 0, sessions 0, rules 0"_s, u"jobs"_s,
        u"will: route 5, revision 1, jobs 1, sessions 0, rules 0"_s, u"revision 2"_s,
        u"will: route 5, revision 2, jobs 1, sessions 0, rules 0"_s, u"sessions 1"_s,
        u"will: route 5, revision 2, jobs 1, sessions 1, rules 0"_s, u"rules 1"_s,
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(m.rulesVersion(), 1);
    m.assignReplacementRules(m.replacementRules());  // the same list still counts
    EXPECT_EQ(m.rulesVersion(), 2);
}

TEST_F(AppModelTest, ErrorMapsLogNewAndChangedEntriesOnly)
{
    AppModel& m = make();
    const std::pair<AppModel::ErrorMap, QString> maps[] = {
        {AppModel::ErrorMap::summary, u"summary"_s},     {AppModel::ErrorMap::transcribe, u"transcribe"_s},
        {AppModel::ErrorMap::report, u"report"_s},       {AppModel::ErrorMap::ask, u"ask"_s},
        {AppModel::ErrorMap::translate, u"translate"_s}, {AppModel::ErrorMap::speakers, u"speakers"_s},
    };
    for (const auto& [map, label] : maps) {
        EXPECT_EQ(AppModel::label(map), label);
        // Both entries are new, so this call alone logs two lines. With the one changed entry
        // below, each map comes to three lines, 18 for the six maps.
        m.setErrors(map, {{u"r1"_s, u"第一次"_s}, {u"r2"_s, u"另一条"_s}});
        m.setErrors(map, m.errors(map));              // unchanged: nothing
        m.setError(map, u"r1"_s, u"第二次"_s);         // changed: one line
        m.setError(map, u"r2"_s, std::nullopt);       // removed: nothing
        EXPECT_EQ(m.errors(map), (QMap<QString, QString>{{u"r1"_s, u"第二次"_s}}));
    }
    AppLog::flush();
    QStringList lines;
    // Only error lines are kept. The first 24 characters stand before the level, so dropping them
    // leaves text that starts with ERROR and can be compared exactly.
    for (const QString& line : logText().split(u'\n', Qt::SkipEmptyParts))
        if (line.contains(u"ERROR"_s))
            lines.append(line.mid(24));
    QStringList expected;
    for (const auto& [map, label] : maps)
        expected << u"ERROR "_s + label + u" r1: 第一次"_s << u"ERROR "_s + label + u" r2: 另一条"_s
                 << u"ERROR "_s + label + u" r1: 第二次"_s;
    EXPECT_EQ(lines, expected);
}

TEST_F(AppModelTest, QuitWarningCountsTheWorkThatWouldBeLost)
{
    AppModel& m = make();
    // Speaker, translation and video jobs do not hold up quitting, so there is no warning while
    // only these are running.
    m.setSpeakerJob(u"r1"_s, u"正在区分说话人…"_s);
    m.setTranslateJob(u"r1"_s, 0.5);
    m.setVideoJob(u"r1"_s, u"正在检查视频有没有黑边…"_s);
    EXPECT_FALSE(m.quitWarning());

    m.setJob(u"r1"_s, SummaryJob{u"正在写总结…"_s, {}});
    // An answer in progress counts like a summary. Both kinds share one line of the warning, so
    // two jobs still give a single sentence.
    m.setAskJob(AppModel::seriesKey(u"周会"_s), SummaryJob{});
    EXPECT_EQ(m.quitWarning(), u"总结或校对正在生成，现在退出就会中断，下次要重新生成。"_s);

    m.setReportJob(u"r2"_s, u"正在撰写各章和问答（1/3）…"_s);
    m.setSlideJob(u"r3"_s, 0.25);
    // Set last but named first: the lines follow a fixed order of recording, report, summary and
    // slides, whatever order the work began in.
    recorder->setPhase(Recorder::Phase::finishing);
    EXPECT_EQ(m.quitWarning(), u"正在保存刚才的录制，现在退出，视频可能合不上声音。\n"
                               u"网页报告正在整理中，现在退出就会中断，下次要重新整理。\n"
                               u"总结或校对正在生成，现在退出就会中断，下次要重新生成。\n"
                               u"正在从视频里提取幻灯片，现在退出就会中断，原来的截图保留，下次要重新提取。"_s);
}

TEST_F(AppModelTest, MetaPrefersTheRecordingInProgressThenTheListThenTheDisk)
{
    const SessionMeta listed = addRecording(1, u"列表里的"_s);
    AppModel& m = make();
    EXPECT_FALSE(m.meta(std::nullopt));
    // An id that points out of the library's folder gives no recording.
    EXPECT_FALSE(m.meta(u"../x"_s));

    SessionMeta onDisk = listed;
    onDisk.title = u"磁盘上改过"_s;
    library().save(onDisk);
    // The list wins over the disk, so a title saved behind the model's back is not seen while the
    // recording is listed.
    EXPECT_EQ(m.meta(listed.id)->title, u"列表里的"_s);

    const SessionMeta later = addRecording(2, u"列表之后才有的"_s);  // not in `sessions` yet
    EXPECT_EQ(m.meta(later.id)->title, u"列表之后才有的"_s);

    SessionMeta live = listed;
    live.title = u"正在录"_s;
    // Both the list and the disk still hold other titles for this id, so the answer can only come
    // from the recorder.
    recorder->setCurrent(live);
    EXPECT_EQ(m.meta(listed.id)->title, u"正在录"_s);
}

TEST_F(AppModelTest, OpeningARecordingSetsTheSeekBeforeThePage)
{
    AppModel& m = make();
    std::vector<std::pair<std::optional<AppModel::SeekRequest>, Route>> states;
    // Both handlers take the seek and the route together, so the order in which the two are set
    // can be read from the snapshots: at the first signal the route is still the record page.
    QObject::connect(&m, &AppModel::pendingSeekChanged, [&] { states.emplace_back(m.pendingSeek(), m.route()); });
    QObject::connect(&m, &AppModel::routeChanged, [&] { states.emplace_back(m.pendingSeek(), m.route()); });
    m.openSession(u"r1"_s, 725);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].first, (AppModel::SeekRequest{u"r1"_s, 725}));
    EXPECT_EQ(states[0].second, Route::record());
    EXPECT_EQ(states[1].second, Route::session(u"r1"_s));
    EXPECT_EQ(m.openSessionID(), u"r1"_s);
}

TEST_F(AppModelTest, FollowsTheRecorder)
{
    LocalAIServer chat(ModelSpec::chat());
    LocalAIServer search(ModelSpec::embedding());
    services.chatServer = &chat;
    services.searchServer = &search;
    // The runtime is shared by the whole process, and building the model points it at this test's
    // local server. The earlier one is put back right after the check, before any ASSERT below can
    // leave the test and the server with it.
    OnDeviceRuntime* before = LLMClient::localRuntime();
    AppModel& m = make();
    EXPECT_EQ(LLMClient::localRuntime(), &chat);
    LLMClient::setLocalRuntime(before);

    int announcements = 0;
    QObject::connect(&m, &AppModel::willChange, [&] { ++announcements; });
    recorder->setPhase(Recorder::Phase::recording);
    EXPECT_EQ(announcements, 1);  // the recorder's change reaches the model's observers
    ASSERT_TRUE(waitFor([&] { return chat.isHeld() && search.isHeld(); }));
    // The servers are let go as soon as the recorder is finishing, without waiting for the
    // finished signal.
    recorder->setPhase(Recorder::Phase::finishing);
    ASSERT_TRUE(waitFor([&] { return !chat.isHeld() && !search.isHeld(); }));

    const SessionMeta finished = addRecording(4);
    const qint64 revision = m.revision();
    emit recorder->finished(finished);
    EXPECT_EQ(m.sessions().size(), 1u);
    // One finished recording raises the revision by exactly one, in addition to reloading the
    // list.
    EXPECT_EQ(m.revision(), revision + 1);
}

TEST_F(AppModelTest, TellsWhichSettingChanged)
{
    AppModel& m = make();
    std::vector<QString> keys;
    QObject::connect(&m, &AppModel::settingChanged, [&](const QString& key) { keys.push_back(key); });
    RecordingPrefs::setAutoStopMinutes(30);
    RecordingPrefs::setFindSpeakers(false);
    // The signal carries the stored key's name, once per change and in the order of the calls.
    EXPECT_EQ(keys, (std::vector<QString>{u"autoStopMinutes"_s, u"findSpeakers"_s}));
}

TEST_F(AppModelTest, LateProgressNeverBringsAJobBack)
{
    AppModel& m = make();
    // The handlers are made before the job exists and are used both during it and after it, so
    // they have to look the entry up by id at each call and cannot rely on one found at the start.
    const auto summaryProgress = m.summaryProgressHandler(u"r1"_s);
    const auto summaryText = m.summaryTextHandler(u"r1"_s);
    const auto reportProgress = m.reportProgressHandler(u"r1"_s);

    m.setJob(u"r1"_s, SummaryJob{u"正在连接 DeepSeek…"_s, {}});
    summaryProgress(SummaryProgress::thinking(0));
    summaryText(u"## 一句话"_s);
    // Progress changes only the status and text only the partial summary, so neither call wipes
    // out what the other one set.
    EXPECT_EQ(m.jobs().value(u"r1"_s), (SummaryJob{u"模型正在思考…"_s, u"## 一句话"_s}));
    m.setReportJob(u"r1"_s, u"正在连接 DeepSeek…"_s);
    reportProgress(ReportProgress::notes(1, 4));
    EXPECT_EQ(m.reportJobs().value(u"r1"_s), u"录音较长，先分段做笔记（1/4）…"_s);

    // From here on the same handlers report on jobs that are gone. Writing an entry again would
    // show a job that nothing ends and bring back the quit warning.
    m.setJob(u"r1"_s, std::nullopt);
    m.setReportJob(u"r1"_s, std::nullopt);
    summaryProgress(SummaryProgress::writing());
    summaryText(u"更多"_s);
    reportProgress(ReportProgress::polishing(4, 4));
    EXPECT_FALSE(m.jobs().contains(u"r1"_s));
    EXPECT_FALSE(m.reportJobs().contains(u"r1"_s));
    EXPECT_FALSE(m.quitWarning());

    model.reset();
    summaryProgress(SummaryProgress::writing());  // the model is gone: nothing happens
    reportProgress(ReportProgress::outline(3));
}

TEST(Route, EqualityAndHashFollowCaseAndPayload)
{
    EXPECT_EQ(Route::session(u"a"_s), Route::session(u"a"_s));
    EXPECT_NE(Route::session(u"a"_s), Route::series(u"a"_s));
    EXPECT_NE(Route::session(u"a"_s), Route::session(u"b"_s));
    // A default route is the record page, which is also where an unknown start switch leads.
    EXPECT_EQ(Route(), Route::record());
    EXPECT_EQ(qHash(Route::series(u"x"_s)), qHash(Route::series(u"x"_s)));
    // Neither route carries a payload, so the hashes can differ only through the case itself.
    EXPECT_NE(qHash(Route::help()), qHash(Route::askAll()));
    EXPECT_EQ(Route::session(u"a"_s).sessionID(), u"a"_s);
    // A payload is given out only by the accessor of its own case, so a series name is never taken
    // for a recording's id.
    EXPECT_FALSE(Route::series(u"a"_s).sessionID());
    EXPECT_EQ(Route::series(u"a"_s).seriesName(), u"a"_s);
}
