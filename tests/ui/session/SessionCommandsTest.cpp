// The recording page's commands over a temporary library, the share service and the
// language model on 127.0.0.1: the share-and-export menu in each state it shows in,
// the export files read back by other readers, the marks export with its slide
// images, the more menu's questions and undo, the slides tab and gallery, the
// answer panel, the start-up switches and the page's keys.
#include "SessionFixture.h"

#include "../../exchange/SharePeer.h"
#include "ask/AskJobs.h"
#include "core/AutomationSwitches.h"
#include "exchange/ModelShareHost.h"
#include "exchange/ShareCenter.h"
#include "exchange/ShareRecord.h"
#include "library/Review.h"
#include "library/Slides.h"
#include "player/MediaPlayer.h"
#include "speech/SpeechLanguages.h"
#include "support/FileSizeLimit.h"
#include "support/SubtitleReader.h"
#include "ui/player/SubtitleTrack.h"
#include "ui/player/VideoStage.h"
#include "ui/record/OutlineSheet.h"
#include "ui/session/PageNotices.h"
#include "ui/session/commands/AskPanel.h"
#include "ui/session/commands/MoreMenu.h"
#include "ui/session/commands/PageCommands.h"
#include "ui/session/commands/PageExports.h"
#include "ui/session/commands/PageKeys.h"
#include "ui/session/commands/PlayerHookup.h"
#include "ui/session/commands/ShareMenu.h"
#include "ui/session/commands/WindowDialogs.h"
#include "ui/session/slides/SlideGallery.h"
#include "ui/session/slides/SlidesTab.h"
#include "ui/session/transcript/TranscriptEditing.h"
#include "ui/session/transcript/TranscriptFindBar.h"
#include "ui/session/transcript/TranscriptTab.h"
#include "ui/session/transcript/TranscriptToolbar.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The share questions answered as a user would: share yes, stop as `stop` says.
class AnsweringDialogs : public ShareDialogs {
public:
    QCoro::Task<bool> explain(QString, QString) override { co_return true; }
    QCoro::Task<bool> confirmStop(QString, QString) override
    {
        ++stopsAsked;
        co_return stop;
    }
    QCoro::Task<bool> linkCopied(QString, QString) override { co_return false; }
    void showFailure(QString title, QString) override { failures << title; }
    void copyText(const QString& text) override { copied = text; }
    void openAddress(const QString&) override {}

    bool stop = true;
    int stopsAsked = 0;
    QStringList failures;
    QString copied;
};

// What the desktop was asked to show or open.
class WatchedDesktop : public DesktopService {
public:
    void reveal(const QString& path) override { revealed << path; }
    void open(const QString& path) override { opened << path; }
    QStringList revealed;
    QStringList opened;
};

QStringList lineKeys(const MenuRows& rows)
{
    QStringList out;
    for (const MenuRow& row : rows.rows())
        out << row.key;
    return out;
}

QString textOf(const MenuRows& rows, const QString& key)
{
    const MenuRow* row = rows.find(key);
    return row ? row->text : u"(none)"_s;
}

// A JPEG slide picture of one colour.
void writeSlide(const QString& path, Qt::GlobalColor colour)
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(colour);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(image.save(path, "JPG"));
}

}  // namespace

class SessionCommandsTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        services.desktop = desktop;
        settings().set(u"OrlatchShareBase"_s, sharePeer.base());
    }
    void TearDown() override
    {
        pages.clear();
        center.reset();
        host.reset();
        SessionFixture::TearDown();
    }
    static Settings& settings() { return Settings::standard(); }

    // The page of `meta`, lent the share client and the test's answers; saves go to `saveDir`.
    PageCommands& commands(const SessionMeta& meta)
    {
        AppModel& m = model ? *model : make();
        if (!center) {
            host = std::make_unique<ModelShareHost>(m);
            center = std::make_unique<ShareCenter>(*host, shareDialogs, settings());
        }
        sharing = center.get();
        ask = [this](const QString& message, const QString& informative, const QStringList& buttons,
                     std::function<void(int)> answered) {
            questions << message;
            informatives << informative;
            (void)buttons;
            if (holdAnswers)
                held.push_back(std::move(answered));
            else
                answered(answers.isEmpty() ? -1 : answers.takeFirst());
        };
        SessionPane& p = page(meta);
        PageCommands& c = *p.commands();
        c.dialogs()->setPortal([this](const SaveRequest& request, std::function<void(std::optional<QString>)> chosen,
                                      std::function<void()>) {
            saves.push_back(request);
            chosen(saveTo.isEmpty() ? std::nullopt : std::optional(saveTo + u'/' + request.name));
        });
        c.share()->refresh();
        c.more()->refresh();
        return c;
    }

    std::shared_ptr<WatchedDesktop> desktop = std::make_shared<WatchedDesktop>();
    SharePeer sharePeer;
    AnsweringDialogs shareDialogs;
    std::unique_ptr<ModelShareHost> host;
    std::unique_ptr<ShareCenter> center;
    QStringList questions;
    QStringList informatives;
    QList<int> answers;  // the buttons chosen, in order; none left closes the question
    bool holdAnswers = false;  // the user answers later: the questions wait in `held`
    std::vector<std::function<void(int)>> held;
    std::vector<SaveRequest> saves;
    QString saveTo;  // where the save dialog puts files; empty: the user cancels
};

TEST_F(SessionCommandsTest, TheShareMenuFollowsTheReportAndTheShareRecord)
{
    SessionMeta noReport = addRecording(4, u"没有报告"_s);
    library().saveTranscript({{0, 5, u"你好。"_s}}, noReport.id);
    const SessionMeta shared = full();
    SessionMeta inPerson = full(false, u"面对面"_s);
    inPerson.kind = RecordingKind::inPerson;
    library().save(inPerson);

    struct Case {
        SessionMeta meta;
        QString open;    // the first local report line; "(none)" without
        QString toggle;  // the share switch; "(none)" without
    } cases[] = {
        {noReport, u"整理网页报告"_s, u"整理并分享网页报告（在线）"_s},
        {shared, u"打开网页报告（本地）"_s, u"分享网页报告（在线）"_s},
        {inPerson, u"(none)"_s, u"(none)"_s},
    };
    for (const Case& c : cases) {
        ShareMenu& menu = *commands(c.meta).share();
        EXPECT_EQ(textOf(*menu.rows(), u"report.open"_s), c.open) << c.meta.title.toStdString();
        EXPECT_EQ(textOf(*menu.rows(), u"share.toggle"_s), c.toggle) << c.meta.title.toStdString();
        EXPECT_FALSE(menu.rows()->offers(u"share.copyLink"_s));
        EXPECT_FALSE(menu.shared());
    }

    // Shared through the service: the switch is on, the views line, the link and the badge.
    ShareMenu& menu = *commands(shared).share();
    menu.trigger(u"share.toggle"_s);
    ASSERT_TRUE(waitFor([&] { return menu.shared(); }));
    ASSERT_TRUE(waitFor([&] { return menu.rows()->offers(u"share.copyLink"_s); }));
    EXPECT_TRUE(menu.rows()->find(u"share.toggle"_s)->checked);
    EXPECT_EQ(textOf(*menu.rows(), u"share.views"_s), u"还没有人打开过"_s);
    EXPECT_EQ(textOf(*menu.rows(), u"copy"_s), u"复制总结（附在线报告链接）"_s);
    menu.trigger(u"copy"_s);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(u"\n\n在线报告："_s + sharePeer.urlOf(u"p1"_s)));
    EXPECT_EQ(textOf(*menu.rows(), u"copy"_s), u"已复制"_s);
    ASSERT_TRUE(waitFor([&] { return textOf(*menu.rows(), u"copy"_s) != u"已复制"_s; }, 30'000));

    // The service fails the removal: the record and its token stay.
    sharePeer.fault = [](const HttpRequest& r) -> std::optional<HttpReply> {
        if (r.method == "DELETE")
            return HttpReply::text(500, "{}");
        return std::nullopt;
    };
    menu.trigger(u"share.toggle"_s);
    ASSERT_TRUE(waitFor([&] { return !shareDialogs.failures.isEmpty(); }));
    EXPECT_EQ(shareDialogs.stopsAsked, 1);
    const auto kept = ShareFile::read(library().file(u"share.json"_s, shared.id));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->token, u"tok-p1"_s);
    EXPECT_TRUE(menu.shared());

    // Declined, nothing changes; confirmed and removed, the record is gone.
    shareDialogs.stop = false;
    menu.trigger(u"share.toggle"_s);
    ASSERT_TRUE(waitFor([&] { return shareDialogs.stopsAsked == 2; }));
    settle();
    EXPECT_TRUE(menu.shared());
    sharePeer.fault = {};
    shareDialogs.stop = true;
    menu.trigger(u"share.toggle"_s);
    ASSERT_TRUE(waitFor([&] { return !menu.shared(); }));
    EXPECT_FALSE(QFile::exists(library().file(u"share.json"_s, shared.id)));
}

TEST_F(SessionCommandsTest, ExportsAreWrittenWhereChosenAndReadBack)
{
    if (!testsupport::hasSubtitleReader())
        GTEST_FAIL() << "ffmpeg is needed (scripts/install-deps.sh installs it)";
    SessionMeta meta = full(false, u"增长课/第一讲"_s);
    library().saveTranslation({u"en"_s, {{0, fullSentences[0], u"Hello everyone, growth today."_s}}}, meta.id);
    const QString folder = home.path(u"exports"_s);
    QDir().mkpath(folder);
    saveTo = folder;
    PageCommands& c = commands(meta);
    ShareMenu& menu = *c.share();
    ASSERT_TRUE(menu.rows()->find(u"translation.header"_s));
    EXPECT_EQ(textOf(*menu.rows(), u"export.srt"_s), u"字幕 SRT（对齐录屏）…"_s);

    const struct {
        QString key;
        QString name;  // the suggested file, with the title's "/" as "-"
        QString message;
    } cases[] = {
        {u"export.markdown"_s, u"增长课-第一讲 总结和转写稿.md"_s, u"导出整场：总结、标记、幻灯片文字和完整转写稿"_s},
        {u"export.text"_s, u"增长课-第一讲 转写稿.txt"_s, u"只导出转写稿：每段前面是时间，有多人说话时带上名字"_s},
        {u"export.srt"_s, u"增长课-第一讲.srt"_s, u"视频旁边已经自动放了一份同名字幕，这里可以另存一份到别处"_s},
        {u"export.vtt"_s, u"增长课-第一讲.vtt"_s, {}},
        {u"export.bilingualText"_s, u"增长课-第一讲 双语转写稿.txt"_s, u"只导出转写稿：每段前面是时间，有多人说话时带上名字"_s},
        {u"export.translatedText"_s, u"增长课-第一讲 译文.txt"_s, u"只导出转写稿：每段前面是时间，有多人说话时带上名字"_s},
        {u"export.bilingualSrt"_s, u"增长课-第一讲 双语.srt"_s, {}},
        {u"export.bilingualVtt"_s, u"增长课-第一讲 双语.vtt"_s, {}},
    };
    for (const auto& e : cases) {
        saves.clear();
        menu.trigger(e.key);
        ASSERT_EQ(saves.size(), 1u) << e.key.toStdString();
        EXPECT_EQ(saves[0].name, e.name);
        EXPECT_EQ(saves[0].message, e.message) << e.key.toStdString();
        EXPECT_TRUE(QFile::exists(folder + u'/' + e.name)) << e.name.toStdString();
    }
    const auto read = [&](const QString& name) { return QString::fromUtf8(readFile(folder + u'/' + name)); };

    // Markdown: the title heading, the summary's time linked back into the app, the transcript.
    const QString markdown = read(u"增长课-第一讲 总结和转写稿.md"_s);
    const QStringList lines = markdown.split(u'\n');
    EXPECT_TRUE(lines.contains(u"# 增长课/第一讲 · 转写稿"_s)) << markdown.left(200).toStdString();
    EXPECT_TRUE(lines.contains(u"## 我的标记"_s));
    EXPECT_TRUE(markdown.contains(u"(orlatch://open/"_s + meta.id + u"?t=70)"_s));
    EXPECT_TRUE(markdown.contains(fullSentences[1]));

    // Plain text: the title, then a bracketed time before each paragraph.
    const QStringList text = read(u"增长课-第一讲 转写稿.txt"_s).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(text.size(), 3);
    EXPECT_EQ(text[0], u"增长课/第一讲"_s);
    EXPECT_EQ(text[2], u"[00:00:00] "_s + fullSentences[0]);
    EXPECT_TRUE(read(u"增长课-第一讲 双语转写稿.txt"_s).contains(u"Hello everyone, growth today."_s));
    EXPECT_TRUE(read(u"增长课-第一讲 译文.txt"_s).contains(u"Hello everyone, growth today."_s));

    // Subtitles, as ffmpeg reads them.
    for (const QString& name : {u"增长课-第一讲.srt"_s, u"增长课-第一讲.vtt"_s}) {
        const auto cues = testsupport::readSubtitles(folder + u'/' + name);
        ASSERT_TRUE(cues) << name.toStdString();
        ASSERT_FALSE(cues->empty());
        EXPECT_NEAR(cues->front().start, 0, 0.01);
        EXPECT_TRUE(cues->front().text.contains(u"大家好"_s)) << cues->front().text.toStdString();
    }
    const auto bilingual = testsupport::readSubtitles(folder + u"/增长课-第一讲 双语.srt"_s);
    ASSERT_TRUE(bilingual && !bilingual->empty());
    EXPECT_TRUE(bilingual->front().text.contains(u"Hello everyone"_s)) << bilingual->front().text.toStdString();
    EXPECT_TRUE(bilingual->front().text.contains(u"大家好"_s));

    // Cancelled, nothing is written; a folder that cannot be written says so.
    saveTo.clear();
    QFile::remove(folder + u"/增长课-第一讲.vtt"_s);
    menu.trigger(u"export.vtt"_s);
    EXPECT_FALSE(QFile::exists(folder + u"/增长课-第一讲.vtt"_s));
    EXPECT_TRUE(questions.isEmpty());
    writeFile(folder + u"/a file"_s, "x");
    saveTo = folder + u"/a file"_s;
    menu.trigger(u"export.markdown"_s);
    EXPECT_EQ(questions, QStringList{u"没能保存文件"_s});
}

TEST_F(SessionCommandsTest, MarksExportCopiesOnlyTheSlidesShownAtTheMarks)
{
    SessionMeta meta = full();
    const QString first = u"0030_00-00-30.jpg"_s;
    const QString second = u"0300_00-05-00.jpg"_s;
    const QString unused = u"0900_00-15-00.jpg"_s;
    // A name from slides.json that is not the collector's own must never become a path.
    const QString escape = u"../../../escaped.jpg"_s;
    library().saveSlides({{30, first, u"冷启动"_s}, {300, second, {}}, {900, unused, {}}, {60, escape, {}}}, meta.id);
    for (const QString& name : {first, second, unused})
        ASSERT_NO_FATAL_FAILURE(writeSlide(library().slideImageURL(name, meta.id), Qt::red));
    writeSlide(library().slidesFolder(meta.id) + u"/"_s + escape, Qt::blue);

    const QString folder = home.path(u"marks"_s);
    QDir().mkpath(folder);
    saveTo = folder;
    const QString images = folder + u"/增长课 我的标记 图片"_s;
    // An older export left a stale copy of one picture; a folder has the name of the other.
    writeSlide(images + u'/' + first, Qt::green);
    QDir().mkpath(images + u'/' + second);

    SessionMeta titled = meta;
    titled.title = u"增长课"_s;
    library().save(titled);
    PageCommands& c = commands(titled);
    EXPECT_EQ(textOf(*c.share()->rows(), u"export.marks"_s), u"只导出我的标记（2 个）…"_s);
    c.share()->trigger(u"export.marks"_s);

    const QString written = folder + u"/增长课 我的标记.md"_s;
    ASSERT_TRUE(QFile::exists(written));
    // The stale copy is the slide again; the folder is left and said so.
    EXPECT_EQ(QImage(images + u'/' + first).pixelColor(4, 4).red() > 200, true);
    EXPECT_LT(QImage(images + u'/' + first).pixelColor(4, 4).green(), 60);
    EXPECT_TRUE(QFileInfo(images + u'/' + second).isDir());
    EXPECT_FALSE(QFile::exists(images + u'/' + unused));
    EXPECT_FALSE(QFile::exists(home.path(u"escaped.jpg"_s)));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], u"没能保存文件"_s);
    EXPECT_TRUE(informatives[0].contains(second));
    EXPECT_EQ(desktop->revealed, QStringList{written});
    const QString markdown = QString::fromUtf8(readFile(written));
    EXPECT_TRUE(markdown.contains(u"%E5%9B%BE%E7%89%87/"_s + first)) << markdown.toStdString();
    EXPECT_FALSE(markdown.contains(u"escaped"_s));

    // The file itself cannot be written: said so, and the file manager shows nothing.
    questions.clear();
    desktop->revealed.clear();
    writeFile(folder + u"/a file"_s, "x");
    saveTo = folder + u"/a file"_s;
    c.share()->trigger(u"export.marks"_s);
    EXPECT_EQ(questions, QStringList{u"没能保存文件"_s});
    EXPECT_TRUE(desktop->revealed.isEmpty());
}

TEST_F(SessionCommandsTest, TheMoreMenuAsksBeforeItChangesAndOffersUndo)
{
    SessionMeta meta = full();
    AppModel& m = make();
    PageCommands& c = commands(meta);
    MoreMenu& menu = *c.more();
    EXPECT_EQ(lineKeys(*menu.rows()),
              (QStringList{u"showText"_s, u"report.rebuild"_s, u"speakers"_s, u"retranscribe"_s, u"divider.files"_s,
                           u"reveal"_s, u"video.open"_s, u"video.crop"_s, u"video.delete"_s, u"divider.trash"_s,
                           u"trash"_s}));
    EXPECT_TRUE(textOf(*menu.languages(), u"lang:zh-CN"_s).startsWith(u"✓ "_s));
    // The languages with a model on this machine first; the others wait under a note.
    ASSERT_TRUE(waitFor([&] { return textOf(*menu.languages(), u"note.1"_s) == SpeechLanguages::withoutModelNote(); }));
    const QStringList languageKeys = lineKeys(*menu.languages());
    EXPECT_EQ(QSet<QString>(languageKeys.begin(), languageKeys.begin() + 2),
              (QSet<QString>{u"lang:en-US"_s, u"lang:zh-CN"_s}));
    EXPECT_EQ(languageKeys.value(2), u"note.1"_s);
    EXPECT_TRUE(textOf(*menu.languages(), u"lang:zh-CN"_s).startsWith(u"✓ "_s));

    // Hand edits: re-transcribing asks first; "取消" leaves everything as it was.
    const auto paragraphs = m.readableParagraphs(meta.id);
    ASSERT_GE(paragraphs.size(), 2u);
    ParagraphEdit edit;
    edit.start = paragraphs[0].start;
    edit.end = paragraphs[0].end;
    edit.text = u"改过"_s;
    m.setTranscriptEdits(meta.id, TranscriptEdits{{edit}});
    settle();
    menu.refresh();
    EXPECT_EQ(textOf(*menu.rows(), u"removeEdits"_s), u"去掉所有手动修改（1 段）…"_s);
    answers = {1};
    menu.chooseLanguage(u"lang:en-US"_s);
    EXPECT_EQ(questions, QStringList{u"这条录音的转写稿你手动改过 1 段"_s});
    EXPECT_FALSE(m.jobs().contains(meta.id));

    // Removing them asks, then offers undo, which brings them back.
    questions.clear();
    answers = {0};
    menu.trigger(u"removeEdits"_s);
    EXPECT_EQ(questions, QStringList{u"去掉 1 段的手动修改？"_s});
    EXPECT_TRUE(library().edits(meta.id).empty());
    ASSERT_TRUE(pages.back()->undoEdits());
    EXPECT_EQ(pages.back()->undoEdits()->label, u"已去掉所有手动修改"_s);
    m.setTranscriptEdits(meta.id, pages.back()->undoEdits()->edits);
    EXPECT_EQ(library().edits(meta.id).size(), 1u);

    // The video goes only once the user says so; the recording's trash goes to the window.
    questions.clear();
    answers = {1};
    menu.trigger(u"video.delete"_s);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(QFile::exists(path(u"screen.mov"_s, meta.id)));
    menu.trigger(u"trash"_s);
    ASSERT_TRUE(m.pendingDelete());
    EXPECT_EQ(m.pendingDelete()->id, meta.id);
    menu.trigger(u"reveal"_s);
    EXPECT_EQ(desktop->revealed, QStringList{path(u"screen.mov"_s, meta.id)});
}

TEST_F(SessionCommandsTest, AVideoTheTrashRefusesStaysWithWhatMetaSaysOfIt)
{
    SessionMeta meta = full();
    meta.videoOffset = 1.5;
    meta.screenHidden = std::vector<TimeSpan>{{2, 4}};
    library().save(meta);
    PageCommands& c = commands(meta);
    breakTrash();
    answers = {0};
    c.more()->trigger(u"video.delete"_s);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(QFile::exists(path(u"screen.mov"_s, meta.id)));
    const auto stored = library().meta(meta.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->videoOffset, 1.5);
    EXPECT_EQ(stored->screenHidden, (std::vector<TimeSpan>{{2, 4}}));
    ASSERT_TRUE(notified(u"视频没能移到回收站"_s));
    EXPECT_TRUE(notice(u"视频没能移到回收站"_s).body.contains(meta.title)) << notice(u"视频没能移到回收站"_s).body.toStdString();
    c.more()->refresh();
    EXPECT_TRUE(c.more()->rows()->find(u"video.delete"_s)) << "the page still offers the video it has";
}

TEST_F(SessionCommandsTest, MenuLinesFollowTheVideoAndARunningTranscription)
{
    AppModel& m = make();
    const SessionMeta withVideo = full();
    SessionMeta noVideo = full(false, u"只有声音"_s);
    QFile::remove(path(u"screen.mov"_s, noVideo.id));
    const SessionMeta running = transcribing(m);

    const struct {
        SessionMeta meta;
        QString srt;          // the share menu's SRT line
        bool srtEnabled;
        bool videoGroup;      // the more menu's video lines
        bool retranscribable; // the language line can be chosen
    } cases[] = {
        {withVideo, u"字幕 SRT（对齐录屏）…"_s, true, true, true},
        {noVideo, u"字幕 SRT…"_s, true, false, true},
        {running, u"字幕 SRT…"_s, false, false, false},
    };
    for (const auto& c : cases) {
        PageCommands& page = commands(c.meta);
        const MenuRows& share = *page.share()->rows();
        const MenuRows& more = *page.more()->rows();
        const std::string name = c.meta.title.toStdString();
        EXPECT_EQ(textOf(share, u"export.srt"_s), c.srt) << name;
        EXPECT_EQ(share.offers(u"export.srt"_s), c.srtEnabled) << name;
        EXPECT_EQ(share.offers(u"export.text"_s), c.srtEnabled) << name;
        EXPECT_TRUE(share.offers(u"export.markdown"_s)) << name;
        EXPECT_EQ(more.find(u"video.delete"_s) != nullptr, c.videoGroup) << name;
        EXPECT_EQ(more.find(u"video.open"_s) != nullptr, c.videoGroup) << name;
        ASSERT_TRUE(more.find(u"retranscribe"_s)) << name;
        EXPECT_EQ(more.find(u"retranscribe"_s)->enabled, c.retranscribable) << name;
        EXPECT_TRUE(more.offers(u"trash"_s)) << name;
        // A line the menu does not offer does nothing when asked for.
        page.more()->trigger(u"lang:en-US"_s);
    }
    EXPECT_TRUE(questions.isEmpty());
    // The running one's language lines refuse, the others asked nothing and started nothing either.
    PageCommands& busy = commands(running);
    busy.more()->chooseLanguage(u"lang:en-US"_s);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_FALSE(m.jobs().contains(withVideo.id));
}

// The page's subtitles are cut into lines beside the window: they reach the video stage once
// built, and again after a hand edit of the transcript.
TEST_F(SessionCommandsTest, TheSubtitlesReachTheVideoStageAndFollowAnEdit)
{
    AppModel& m = make();
    const SessionMeta meta = full();
    const SubtitleTrack& track = *commands(meta).video()->stage()->subtitles();
    const auto texts = [&] {
        QStringList out;
        for (const SubtitleCue& cue : track.cues())
            out << cue.text;
        return out;
    };
    ASSERT_TRUE(waitFor([&] { return !track.cues().empty(); }, 20'000));
    EXPECT_TRUE(texts().first().contains(u"大家好"_s)) << texts().first().toStdString();

    const auto paragraphs = m.readableParagraphs(meta.id);
    ASSERT_FALSE(paragraphs.empty());
    ParagraphEdit edit;
    edit.start = paragraphs[0].start;
    edit.end = paragraphs[0].end;
    edit.text = u"改过的开场白。"_s;
    ASSERT_FALSE(m.setTranscriptEdits(meta.id, TranscriptEdits{{edit}}));
    EXPECT_TRUE(waitFor([&] { return !track.cues().empty() && texts().first() == u"改过的开场白"_s; }, 20'000))
        << texts().value(0).toStdString();
}

TEST_F(SessionCommandsTest, OnlyTheLatestVisitsMediaLoadStartsThePage)
{
    const SessionMeta left = full(true, u"离开了"_s);
    const SessionMeta again = full(true, u"又回来"_s);
    const SessionMeta other = full(true, u"另一场"_s);
    commands(left);
    SessionPane& leftPane = *pages.back();
    commands(again);
    SessionPane& againPane = *pages.back();
    commands(other);
    SessionPane& otherPane = *pages.back();
    int leftStarts = 0, againStarts = 0, otherStarts = 0;
    QObject::connect(&leftPane, &SessionPane::startedUp, [&] { ++leftStarts; });
    QObject::connect(&againPane, &SessionPane::startedUp, [&] { ++againStarts; });
    QObject::connect(&otherPane, &SessionPane::startedUp, [&] { ++otherStarts; });

    leftPane.shown();
    leftPane.hidden();  // left before its files were read
    againPane.shown();
    againPane.hidden();
    againPane.shown();  // the second visit's load replaces the first's
    otherPane.shown();
    ASSERT_TRUE(waitFor([&] { return otherStarts == 1 && againStarts >= 1; }, 20'000));
    QTest::qWait(500);  // the loads begun with them have ended as well
    EXPECT_EQ(leftStarts, 0) << "a page that left does not start up";
    EXPECT_EQ(againStarts, 1) << "only the newer of two loads starts the page";
    EXPECT_FALSE(leftPane.player()->playing());
    againPane.hidden();
    otherPane.hidden();
}

TEST_F(SessionCommandsTest, SlidesOpenInTheGalleryStepPlayCopyAndGo)
{
    SessionMeta meta = full(true);
    const std::vector<Slide> slides{{2, u"0002_00-00-02.jpg"_s, u"第一页\n  标题"_s},
                                    {8, u"0008_00-00-08.jpg"_s, {}},
                                    {14, u"0014_00-00-14.jpg"_s, u"第三页"_s}};
    library().saveSlides(slides, meta.id);
    for (const Slide& s : slides)
        ASSERT_NO_FATAL_FAILURE(writeSlide(library().slideImageURL(s.file, meta.id), Qt::darkCyan));
    PageCommands& c = commands(meta);
    SessionPane& pane = *pages.back();
    pane.shown();
    ASSERT_TRUE(waitFor([&] { return pane.player()->available(); }, 20'000));
    SlidesTab& tab = *c.slides();
    SlideGallery& gallery = *c.gallery();
    tab.refresh();
    ASSERT_EQ(tab.slides()->count(), 3);
    EXPECT_TRUE(tab.canExtractAgain());

    tab.open(slides[1].file);
    ASSERT_TRUE(waitFor([&] { return gallery.shown(); }));
    EXPECT_EQ(gallery.index(), 1);
    EXPECT_EQ(gallery.positionText(), u"3 张中的第 2 张 · 00:08"_s);
    gallery.step(1);
    EXPECT_EQ(gallery.index(), 2);
    gallery.step(1);
    EXPECT_EQ(gallery.index(), 2) << "never past the last";
    gallery.choose(0);
    EXPECT_TRUE(gallery.caption().startsWith(u"讲这张时说的：「"_s)) << gallery.caption().toStdString();

    gallery.play();
    ASSERT_TRUE(waitFor([&] { return pane.player()->playing(); }));
    EXPECT_NEAR(pane.player()->clock()->time(), 1, 0.6);
    pane.player()->pause();

    gallery.copyImage();
    ASSERT_TRUE(waitFor([&] { return gallery.copied(); }));
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
    ASSERT_TRUE(waitFor([&] { return !gallery.copied(); }, 30'000));
    tab.copyText(slides[0].file);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), slides[0].text);

    // Deleting the open slide closes the gallery and the list follows.
    gallery.choose(1);
    gallery.remove();
    ASSERT_TRUE(waitFor([&] { return !gallery.shown(); }));
    ASSERT_TRUE(waitFor([&] { tab.refresh(); return tab.slides()->count() == 2; }));
    EXPECT_FALSE(QFile::exists(library().slideImageURL(slides[1].file, meta.id)));

    // From the gallery to the transcript: the tab and the paragraph of that time.
    tab.open(slides[2].file);
    ASSERT_TRUE(waitFor([&] { return gallery.shown(); }));
    gallery.showInTranscript();
    ASSERT_TRUE(waitFor([&] { return !gallery.shown(); }));
    EXPECT_EQ(pane.tab(), SessionPane::Tab::transcript);
    ASSERT_TRUE(pane.scrollTarget());
    EXPECT_LE(*pane.scrollTarget(), 14);
}

TEST_F(SessionCommandsTest, TheAnswerPanelAsksTheModelAndKeepsTheHistory)
{
    services.ask = std::make_shared<AskJobs>();
    connect(ProviderProfile::Kind::openAICompatible, [](const ModelExchange&) {
        return ModelAnswer::of(u"先做一百个真用户 [00:01:10] [00:02:00] [00:03:00] [00:04:00]"_s);
    });
    SessionMeta meta = full();
    PageCommands& c = commands(meta);
    AskPanel& panel = *c.ask();
    EXPECT_TRUE(panel.keyHintShown());
    EXPECT_FALSE(panel.panelShown());

    panel.setQuestion(u"  冷启动怎么做？ "_s);
    panel.submitQuestion();
    ASSERT_TRUE(waitFor([&] { return panel.panelShown(); }));
    EXPECT_EQ(panel.panelQuestion(), u"冷启动怎么做？"_s);
    EXPECT_TRUE(panel.question().isEmpty());
    ASSERT_TRUE(waitFor([&] { panel.refresh(); return !panel.running() && panel.count() == 1; }, 20'000));
    EXPECT_EQ(panel.panelAnswer(), u"先做一百个真用户 [00:01:10] [00:02:00] +2"_s);
    EXPECT_EQ(library().askHistory(meta.id).size(), 1u);

    // A time in the answer plays there, shows the source and closes the panel.
    EXPECT_TRUE(panel.openLink(u"kest-seek:70"_s));
    EXPECT_FALSE(panel.panelShown());
    ASSERT_TRUE(pages.back()->source());
    EXPECT_EQ(*pages.back()->source(), 70);
    EXPECT_TRUE(panel.badgeShown());
    EXPECT_EQ(panel.badgeTip(), u"问过 1 个问题，点开看"_s);

    // Again: a second, newer entry; the first is an earlier question to go back to.
    panel.openHistory();
    panel.answerAgain();
    ASSERT_TRUE(waitFor([&] { panel.refresh(); return !panel.running() && panel.count() == 2; }, 20'000));
    ASSERT_EQ(panel.earlier()->count(), 1);
    EXPECT_TRUE(panel.canSaveQuick());
    panel.saveQuick();
    EXPECT_FALSE(panel.canSaveQuick());
    EXPECT_TRUE(Settings::standard().stringList(SessionPane::quickQuestionsKey).contains(u"冷启动怎么做？"_s));
    panel.clearHistory();
    ASSERT_TRUE(waitFor([&] { panel.refresh(); return panel.count() == 0; }));
    EXPECT_FALSE(panel.panelShown());
}

TEST_F(SessionCommandsTest, StartUpSwitchesComeFromTheEnvironmentOnly)
{
    SessionMeta meta = full();
    library().saveSlides({{2, u"0002_00-00-02.jpg"_s, {}}, {8, u"0008_00-00-08.jpg"_s, {}}}, meta.id);
    // The settings file says the same: it is never read for a switch.
    settings().set(u"KestOpenSlide"_s, 1);
    settings().set(u"KestAskOpen"_s, true);
    {
        commands(meta);
        pages.back()->shown();
        EXPECT_FALSE(pages.back()->openSlide());
        EXPECT_FALSE(pages.back()->askOpen());
        pages.back()->hidden();
    }
    const struct {
        const char* name;
        const char* value;
    } env[] = {{"KestOpenSlide", "1"}, {"KestAskOpen", "true"}, {"KestHoverParagraph", "0"}, {"KestFind", "留存"},
               {"KestOnlyMarks", "1"}};
    for (const auto& e : env)
        qputenv(e.name, e.value);
    AutomationSwitches::reread();
    commands(meta);
    pages.back()->shown();
    for (const auto& e : env)
        qunsetenv(e.name);
    AutomationSwitches::reread();
    ASSERT_TRUE(pages.back()->openSlide());
    EXPECT_EQ(pages.back()->openSlide()->file, u"0008_00-00-08.jpg"_s);
    EXPECT_TRUE(pages.back()->askOpen());
    EXPECT_EQ(pages.back()->hoveredParagraph(), 0);
    EXPECT_EQ(pages.back()->find(), u"留存"_s);
    EXPECT_FALSE(pages.back()->onlyMarks()) << "a find switch leaves marks-only alone";
    pages.back()->hidden();
}

TEST_F(SessionCommandsTest, PageKeysActOnlyWhileNoFieldHasThem)
{
    SessionMeta meta = full(true);
    PageCommands& c = commands(meta);
    SessionPane& pane = *pages.back();
    pane.shown();
    ASSERT_TRUE(waitFor([&] { return pane.player()->available(); }, 20'000));

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nItem { width: 200; height: 100\n"
                      "  TextInput { objectName: 'field'; width: 100; height: 20 }\n"
                      "  Item { objectName: 'plain'; focus: true } }",
                      {});
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    QQuickWindow window;
    root->setParentItem(window.contentItem());
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30'000));
    c.keys().install(&window);
    auto* field = root->findChild<QQuickItem*>(u"field"_s);
    auto* plain = root->findChild<QQuickItem*>(u"plain"_s);

    const auto press = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&window, k, modifiers);
        settle();
    };
    MediaPlayer& player = *pane.player();
    // With the focus on no field: Space plays and pauses, → and ← step 5 s.
    plain->forceActiveFocus();
    press(Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return player.playing(); }));
    press(Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return !player.playing(); }));
    player.seek(3);
    press(Qt::Key_Left);
    EXPECT_EQ(player.clock()->time(), 0);
    press(Qt::Key_Right);
    EXPECT_EQ(player.clock()->time(), 5);
    player.seek(player.duration() - 2);
    press(Qt::Key_Right);
    EXPECT_DOUBLE_EQ(player.clock()->time(), player.duration());
    // The first playback showed the video by itself; V hides it and shows it again.
    EXPECT_EQ(pane.videoPlace(), SessionPane::VideoPlace::page);
    player.seek(10);
    press(Qt::Key_V);
    EXPECT_EQ(pane.videoPlace(), SessionPane::VideoPlace::hidden);
    EXPECT_EQ(pane.videoAutoShow(), 2);
    press(Qt::Key_V);
    EXPECT_EQ(pane.videoPlace(), SessionPane::VideoPlace::page);
    ASSERT_TRUE(waitFor([&] { return player.playing(); })) << "showing the video plays it";
    player.pause();
    ASSERT_TRUE(waitFor([&] { return !player.playing(); }));

    // Typing into a field: the keys are the field's; Ctrl+F and Ctrl+G still act.
    player.seek(10);
    field->forceActiveFocus();
    press(Qt::Key_Space);
    press(Qt::Key_Left);
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(player.clock()->time(), 10);
    EXPECT_EQ(field->property("text").toString(), u" "_s);
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(pages.back()->findIndex(), 0) << "Ctrl+G with the find bar closed does nothing";
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(pages.back()->find());
    EXPECT_EQ(pane.tab(), SessionPane::Tab::transcript);
    // Stepping goes through the matches of what was typed into the bar.
    pane.transcript()->findBar()->setProperty("query", u"冷启动"_s);
    const int first = pages.back()->findIndex();
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(pages.back()->findIndex(), first + 1);
    press(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pages.back()->findIndex(), first);
    press(Qt::Key_Escape);
    EXPECT_TRUE(pages.back()->find()) << "Esc in a field is the field's";
    plain->forceActiveFocus();
    press(Qt::Key_Escape);
    EXPECT_FALSE(pages.back()->find());

    // Ctrl+Z takes back the transcript's last change, in a field only the field's own.
    AppModel& m = *model;
    const auto paragraphs = m.readableParagraphs(meta.id);
    ASSERT_FALSE(paragraphs.empty());
    ASSERT_FALSE(pane.changeEdits(u"已保存这段"_s, [&] {
        return m.editTranscript(meta.id, [&](TranscriptEdits& edits, const std::vector<TranscriptParagraph>& before) {
            edits.setText(u"改过的一段"_s, paragraphs[0].start, before);
        });
    }));
    ASSERT_TRUE(pane.undoEdits());
    field->forceActiveFocus();
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(library().edits(meta.id).empty());
    plain->forceActiveFocus();
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(library().edits(meta.id).empty());
    EXPECT_FALSE(pane.undoEdits());

    // An open slide keeps the plain keys for the gallery.
    pages.back()->setOpenSlide(Slide{30, u"0030_00-00-30.jpg"_s, {}});
    press(Qt::Key_Space);
    EXPECT_FALSE(player.playing());
    c.keys().remove();
    pane.hidden();
}

// Marks-only playback keeps to the windows around the marks whichever control turns it on,
// picks the kind or turns it off: the toolbar, the automation switch's path, the find bar,
// another tab.
TEST_F(SessionCommandsTest, TheJumpRuleFollowsMarksOnlyReviewWhicheverControlChangesIt)
{
    const SessionMeta meta = full();  // marks at 65 s (a quote) and 400 s: windows 45–90 and 380–425
    PageCommands& c = commands(meta);
    SessionPane& pane = *pages.back();
    pane.setTab(SessionPane::Tab::transcript);
    c.video()->shown(nullptr);
    TranscriptToolbar& bar = *pane.transcript()->toolbar();
    using Jump = std::optional<Review::Jump>;
    const struct {
        const char* what;
        std::function<void()> act;
        double at;
        Jump jump;
    } cases[] = {
        {"the whole transcript", [] {}, 0, std::nullopt},
        {"the toolbar's marks only: to the first window", [&] { bar.onlyMarks(QString()); }, 0, Review::Jump::seek(45)},
        {"  between the windows", [] {}, 200, Review::Jump::seek(380)},
        {"  past the last", [] {}, 430, Review::Jump::stop()},
        {"the toolbar's quotes only: past their one window", [&] { bar.onlyMarks(u"quote"_s); }, 200, Review::Jump::stop()},
        {"the toolbar's 显示全文", [&] { bar.showAll(); }, 200, std::nullopt},
        {"the page's own switch", [&] { pane.setOnlyMarks(true); }, 0, Review::Jump::seek(45)},
        {"the find bar takes the whole transcript again", [&] { pane.openFind(u"留存"_s); }, 0, std::nullopt},
        {"marks only on another tab", [&] {
             bar.onlyMarks(QString());
             pane.setTab(SessionPane::Tab::summary);
         }, 0, std::nullopt},
        {"back on the transcript", [&] { pane.setTab(SessionPane::Tab::transcript); }, 0, Review::Jump::seek(45)},
    };
    for (const auto& k : cases) {
        k.act();
        settle();
        EXPECT_EQ(c.video()->jumpAt(k.at), k.jump) << k.what;
    }
    c.video()->hidden();
}

// Every control that transcribes again asks first when there are hand edits, closes the
// editor and then starts the one job.
TEST_F(SessionCommandsTest, EveryWayToTranscribeAgainAsksAboutHandEditsFirst)
{
    SessionMeta english = addRecording(11, u"英文讲座"_s);
    english.duration = 3000;
    library().save(english);
    library().saveTranscript({{0, 5, u"the talk starts with the first users"_s}, {9, 14, u"and the next ones"_s}},
                             english.id);
    writeFile(library().audioURL(english.id), "audio");
    AppModel& m = make();
    const auto paragraphs = m.readableParagraphs(english.id);
    ASSERT_FALSE(paragraphs.empty());
    ParagraphEdit edit;
    edit.start = paragraphs[0].start;
    edit.end = paragraphs[0].end;
    edit.text = u"改过"_s;
    // The job may start and fail within the same call (this sound is no sound).
    int started = 0;
    QObject::connect(&m, &AppModel::jobsChanged, &m, [&] { started += m.jobs().contains(english.id) ? 1 : 0; });

    const struct {
        const char* what;
        std::function<void(SessionPane&)> press;
    } callers[] = {
        {"the more menu's language", [](SessionPane& p) { p.commands()->more()->chooseLanguage(u"lang:en-US"_s); }},
        {"the language card", [](SessionPane& p) { p.notices()->retranscribeInHint(); }},
        {"the gaps card", [](SessionPane& p) { p.notices()->retranscribe(); }},
    };
    for (const auto& c : callers) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(m.setTranscriptEdits(english.id, TranscriptEdits{{edit}}));
        this->commands(english);
        SessionPane& pane = *pages.back();
        started = 0;
        ASSERT_FALSE(pane.notices()->hint().isEmpty()) << "the language card shows";
        pane.editParagraph(paragraphs[1].start, paragraphs[1].text);
        questions.clear();
        // Cancelled: nothing changes.
        answers = {1};
        c.press(pane);
        EXPECT_EQ(questions, QStringList{u"这条录音的转写稿你手动改过 1 段"_s});
        EXPECT_EQ(started, 0);
        EXPECT_TRUE(pane.editingStart());
        // Confirmed: the editor closes and the job starts.
        answers = {0};
        c.press(pane);
        EXPECT_EQ(questions.size(), 2);
        EXPECT_FALSE(pane.editingStart());
        EXPECT_EQ(started, 1);
        ASSERT_TRUE(waitFor([&] { return !m.jobs().contains(english.id); }, 30'000));
    }
}

// A change the model refuses is said, and no undo is offered for it; an outline that cannot be
// written is said too.
TEST_F(SessionCommandsTest, ARefusedRemovalOrAnUnwrittenOutlineIsSaidNotShownAsDone)
{
    SessionMeta meta = full();
    AppModel& m = make();
    const auto paragraphs = m.readableParagraphs(meta.id);
    ParagraphEdit edit;
    edit.start = paragraphs[0].start;
    edit.end = paragraphs[0].end;
    edit.text = u"改过"_s;
    ASSERT_FALSE(m.setTranscriptEdits(meta.id, TranscriptEdits{{edit}}));
    OutlineSheet sheet;
    outline = &sheet;
    PageCommands& c = commands(meta);
    SessionPane& pane = *pages.back();

    // The question waits for the user; meanwhile a summary job starts, which refuses edits.
    holdAnswers = true;
    c.more()->trigger(u"removeEdits"_s);
    ASSERT_EQ(held.size(), 1u);
    m.setJob(meta.id, SummaryJob{u"正在写总结…"_s, {}});
    holdAnswers = false;
    questions.clear();
    held.front()(0);
    EXPECT_EQ(questions, QStringList{u"没能去掉手动修改"_s});
    EXPECT_TRUE(informatives.back().contains(u"做完才能改转写稿"_s)) << informatives.back().toStdString();
    EXPECT_FALSE(pane.undoEdits()) << "nothing was removed: nothing to undo";
    EXPECT_EQ(library().edits(meta.id).size(), 1u);
    m.setJob(meta.id, std::nullopt);

    // The outline's file cannot be written: the page says so.
    questions.clear();
    informatives.clear();
    pane.editOutline();
    ASSERT_TRUE(sheet.isOpen());
    sheet.setText(QString(200, u'纲'));
    {
        const FileSizeLimit full(8);
        sheet.save();
    }
    EXPECT_EQ(questions, QStringList{u"没能保存大纲"_s});
    EXPECT_FALSE(library().outline(meta.id));
    // With room again it is written, and nothing is said.
    questions.clear();
    pane.editOutline();
    sheet.setText(u"第一部分"_s);
    sheet.save();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(library().outline(meta.id), u"第一部分"_s);
}

// The page may go while its save dialog is open: the file the user chose is still written,
// and a failure then is only logged.
TEST_F(SessionCommandsTest, ASaveDialogAnsweredAfterThePageWentStillWritesTheFile)
{
    const SessionMeta meta = full();
    const QString folder = home.path(u"late"_s);
    QDir().mkpath(folder);
    writeFile(folder + u"/a file"_s, "x");
    const struct {
        QString path;
        bool written;
    } cases[] = {{folder + u"/总结.md"_s, true}, {folder + u"/a file/总结.md"_s, false}};
    for (const auto& k : cases) {
        std::function<void(std::optional<QString>)> answer;
        PageCommands& c = commands(meta);
        c.dialogs()->setPortal([&](const SaveRequest&, std::function<void(std::optional<QString>)> chosen,
                                   std::function<void()>) { answer = std::move(chosen); });
        c.share()->trigger(u"export.markdown"_s);
        ASSERT_TRUE(answer);
        pages.clear();  // the user opened another recording
        questions.clear();
        answer(k.path);
        EXPECT_EQ(QFile::exists(k.path), k.written) << k.path.toStdString();
        EXPECT_TRUE(questions.isEmpty());
    }
}

// A fresh home has no documents folder: the page's own dialog starts at home and makes
// nothing; a save that fails says why.
TEST_F(SessionCommandsTest, ASaveStartsInAFolderThatIsThereAndSaysWhyItFailed)
{
    const SessionMeta meta = full();
    PageCommands& c = commands(meta);
    c.dialogs()->setPortal({});  // no portal: the page's own dialog
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(QFileInfo::exists(documents));
    c.share()->trigger(u"export.markdown"_s);
    ASSERT_TRUE(c.dialogs()->saving());
    EXPECT_EQ(c.dialogs()->saveTitle(), u"保存 Markdown"_s) << "a title the dialog's one line holds";
    EXPECT_EQ(QFileInfo(c.dialogs()->suggestedFile().toLocalFile()).absolutePath(), QDir::homePath());
    EXPECT_FALSE(QFileInfo::exists(documents)) << "nothing is made for the dialog";

    questions.clear();
    informatives.clear();
    const QString gone = home.path(u"gone"_s);
    c.dialogs()->finishSave(QUrl::fromLocalFile(gone + u"/总结.md"_s));
    ASSERT_EQ(questions, QStringList{u"没能保存文件"_s});
    EXPECT_EQ(informatives.value(0), u"文件“总结.md”没能保存：文件夹“%1”不存在。"_s.arg(gone));

    // Qt's own dialog on screen: a name or a path typed into its name field, then Return or
    // its Save button, writes that file, or says why not.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Orlatch.Session\n"
                      "Item { id: host; width: 1000; height: 680; property var dialogs; SaveDialogHost { dialogs: host.dialogs } }",
                      {});
    // In the window before it completes, as a page is: the dialog takes the window it is in then.
    QQuickWindow window;
    window.resize(1000, 680);
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.beginCreate(engine.rootContext())));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    root->setParentItem(window.contentItem());
    root->setProperty("dialogs", QVariant::fromValue<QObject*>(c.dialogs()));
    component.completeCreate();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30'000));
    // The dialog's name field, once it is on screen.
    const std::function<QQuickItem*(QQuickItem*)> nameField = [&](QQuickItem* item) -> QQuickItem* {
        if (!item->isVisible())
            return nullptr;
        if (item->objectName() == u"fileNameTextField"_s)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = nameField(child))
                return found;
        return nullptr;
    };
    const QString typedInto = home.path(u"typed"_s);
    ASSERT_TRUE(QDir().mkpath(typedInto));
    const struct {
        QString typed;
        bool byReturn;    // else Tab to the Save button and Space
        QString written;  // empty: nothing is written, and the page says why
    } cases[] = {
        {typedInto + u"/总结 全文.md"_s, true, typedInto + u"/总结 全文.md"_s},
        {typedInto + u"/按钮.md"_s, false, typedInto + u"/按钮.md"_s},
        {u"~/typed/家里.md"_s, true, typedInto + u"/家里.md"_s},
        {u"名字.md"_s, false, QDir::homePath() + u"/名字.md"_s},
        {gone + u"/没有的.md"_s, true, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed.toStdString());
        questions.clear();
        informatives.clear();
        c.share()->trigger(u"export.markdown"_s);
        ASSERT_TRUE(c.dialogs()->saving());
        QQuickItem* field = nullptr;
        ASSERT_TRUE(waitFor([&] { return (field = nameField(window.contentItem())) != nullptr; }));
        field->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar ch : k.typed)
            QTest::sendKeyEvent(QTest::Click, &window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        if (k.byReturn) {
            QTest::keyClick(&window, Qt::Key_Return);
        } else {
            QTest::keyClick(&window, Qt::Key_Tab);
            QTest::keyClick(&window, Qt::Key_Tab);
            ASSERT_TRUE(window.activeFocusItem());
            ASSERT_EQ(window.activeFocusItem()->property("text").toString(), u"保存"_s);
            QTest::keyClick(&window, Qt::Key_Space);
        }
        if (!waitFor([&] { return !c.dialogs()->saving(); })) {
            ADD_FAILURE() << "the dialog stayed open";
            c.dialogs()->cancelSave();
            continue;
        }
        if (k.written.isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return !questions.isEmpty(); }));
            EXPECT_EQ(questions, QStringList{u"没能保存文件"_s});
            EXPECT_EQ(informatives.value(0), u"文件“没有的.md”没能保存：文件夹“%1”不存在。"_s.arg(gone));
        } else {
            EXPECT_TRUE(waitFor([&] { return QFileInfo(k.written).size() > 0; })) << k.written.toStdString();
            EXPECT_TRUE(questions.isEmpty()) << questions.join(u' ').toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(documents)) << "nothing is made for the dialog";

    // Once there is a documents folder, saves start in it.
    ASSERT_TRUE(QDir().mkpath(documents));
    c.share()->trigger(u"export.markdown"_s);
    ASSERT_TRUE(c.dialogs()->saving());
    EXPECT_EQ(QFileInfo(c.dialogs()->suggestedFile().toLocalFile()).absolutePath(), documents);
    c.dialogs()->cancelSave();
}

// Typing a question and a streamed answer's pieces read none of the recording's files
// again; a change of the files reads them once more.
TEST_F(SessionCommandsTest, KeystrokesAndStreamedPiecesReadNoFiles)
{
    const SessionMeta meta = full();
    library().saveTranslation({u"en"_s, {{0, fullSentences[0], u"Hello everyone."_s}}}, meta.id);
    AppModel& m = make();
    PageCommands& c = commands(meta);
    SessionPane& pane = *pages.back();
    pane.setTab(SessionPane::Tab::transcript);
    settle();

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(library().folder(meta.id)).constData(), IN_OPEN), 0);
    // The files opened since the last call, by name.
    const auto opened = [&] {
        QStringList names;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0)
                    names << QString::fromUtf8(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        return names;
    };
    (void)opened();

    for (int i = 1; i <= 20; ++i) {
        c.ask()->setQuestion(u"冷启动怎么"_s.left(i % 6));
        m.setJob(meta.id, SummaryJob{u"正在写总结…"_s, u"第一段"_s.repeated(i)});
        settle();
    }
    EXPECT_EQ(opened(), QStringList()) << "nothing is read for a keystroke or a piece of a summary";
    m.setJob(meta.id, std::nullopt);
    settle();
    (void)opened();

    // A change of the files: each of them read again.
    m.raiseRevision();
    settle();
    const QStringList read = opened();
    for (const QString& name : {u"report.json"_s, u"marks.json"_s})
        EXPECT_TRUE(read.contains(name)) << name.toStdString() << " in " << read.join(u' ').toStdString();
    ::close(watch);
}

// Sound that arrives after the page opened (the repack of audio.pcm at launch) plays; a
// sound file that cannot be read beside a screen video is said.
TEST_F(SessionCommandsTest, SoundThatComesLaterPlaysAndUnreadableSoundIsSaid)
{
    SessionMeta later = full(false, u"声音后到"_s);
    QFile::remove(library().audioURL(later.id));
    QFile::remove(path(u"screen.mov"_s, later.id));
    SessionMeta broken = full(true, u"声音坏了"_s);
    writeFile(library().audioURL(broken.id), "not sound at all");
    AppModel& m = make();

    commands(later);
    SessionPane& first = *pages.back();
    first.shown();
    settle();
    EXPECT_FALSE(first.player()->available());
    ASSERT_TRUE(sessiontest::makeAudio(library().audioURL(later.id), 5));
    m.raiseRevision();
    ASSERT_TRUE(waitFor([&] { return first.player()->available(); }, 20'000));
    EXPECT_TRUE(first.notices()->soundText().isEmpty());
    first.hidden();

    commands(broken);
    SessionPane& second = *pages.back();
    second.shown();
    ASSERT_TRUE(waitFor([&] { return second.player()->available(); }, 20'000)) << "the picture plays";
    ASSERT_TRUE(waitFor([&] { return !second.notices()->soundText().isEmpty(); }));
    EXPECT_TRUE(second.notices()->soundText().startsWith(u"这场录音的声音读不出来"_s))
        << second.notices()->soundText().toStdString();
    second.hidden();
}

// The export files' default names are cut like every other name the app makes of a title.
TEST_F(SessionCommandsTest, ExportNamesFitTheFileSystem)
{
    const struct {
        QString title;
        QString suffix;
        QString name;  // empty: only its length is checked
    } cases[] = {
        {u"增长课/第一讲"_s, u" 转写稿.txt"_s, u"增长课-第一讲 转写稿.txt"_s},
        {QString(300, QChar(0x8bfe)), u" 总结和转写稿.md"_s, {}},
        {QString(300, u'a'), u".srt"_s, {}},
        {QString(80, QChar(0x8bfe)) + u"🎓"_s, u" 我的标记.md"_s, {}},
        {u"\u202E周会\u2066/\u2069"_s, u" 转写稿.txt"_s, u"周会- 转写稿.txt"_s},
    };
    const QString folder = home.path(u"exports"_s);
    QDir().mkpath(folder);
    for (const auto& k : cases) {
        const QString name = PageExports::defaultName(k.title, k.suffix);
        EXPECT_TRUE(name.endsWith(k.suffix)) << name.toStdString();
        if (!k.name.isEmpty()) {
            EXPECT_EQ(name, k.name);
        }
        // Saved where the user keeps the name offered.
        EXPECT_TRUE(PageExports::saveExportText(u"x"_s, folder + u'/' + name, nullptr)) << name.toStdString();
        EXPECT_TRUE(QFile::exists(folder + u'/' + name)) << name.toStdString();
    }
}
