/*
 * Drives the main window's view model over a central model in a temporary library and checks what
 * the window shows, asks or refuses. The usual order is recordings first, then the model, then the
 * view model built on it. From there a test either changes the model (route, pending delete) and
 * reads the view, or acts on the view (drop, link, guide) and reads the model. Questions arrive in
 * the fixture's one Alert, where answer() presses a button by its index, so each test depends on
 * the order of the buttons it has just checked.
 */
#include "ShellFixture.h"

#include "exchange/ModelShareHost.h"
#include "exchange/ShareCenter.h"
#include "support/SilentShareDialogs.h"
#include "library/SessionStore.h"
#include "support/HttpPeer.h"
#include "ui/kit/Links.h"
#include "ui/main/MainViewModel.h"
#include "ui/main/SeriesPaneModel.h"
#include "ui/session/SessionPane.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTimeZone>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

class MainViewModelTest : public ShellFixture {
protected:
    // Built on first use, over the model a test has already made or over one made here. Later
    // calls return the same object, so state carries over from one step of a test to the next.
    MainViewModel& view()
    {
        if (!view_)
            view_ = std::make_unique<MainViewModel>(model ? *model : make(), settings(), alert);
        return *view_;
    }
    void TearDown() override
    {
        // The view was handed the model by reference, so it goes before the base fixture cleans
        // up.
        view_.reset();
        ShellFixture::TearDown();
    }
    std::unique_ptr<MainViewModel> view_;
};

}  // namespace

TEST_F(MainViewModelTest, EveryRouteHasItsPage)
{
    const SessionMeta listed = recordingOn(0, QTime(9, 0), u"讲座"_s);
    AppModel& m = make();
    const struct {
        Route route;
        QString page;
    } cases[] = {
        {Route::record(), u"record"_s},
        {Route::settings(), u"settings"_s},
        {Route::vocabulary(), u"vocabulary"_s},
        {Route::help(), u"help"_s},
        {Route::askAll(), u"askAll"_s},
        {Route::series(u"课程"_s), u"series"_s},
        {Route::session(listed.id), u"session"_s},
        {Route::session(u"20250101-000000-none"_s), u"record"_s},  // not listed: the record page
    };
    for (const auto& c : cases) {
        m.setRoute(c.route);
        EXPECT_EQ(view().page(), c.page) << c.route.payload().toStdString();
        EXPECT_EQ(m.route(), c.route) << "the route itself stays";
        // A page in this list must have an empty placeholder, and one outside it must have a text.
        // The eight cases above land on pages in the list, so the placeholder has to be empty each
        // time.
        const QStringList built{u"record"_s, u"series"_s, u"vocabulary"_s, u"settings"_s, u"askAll"_s, u"help"_s,
                                 u"session"_s};
        EXPECT_EQ(built.contains(view().page()), view().placeholder().isEmpty()) << view().page().toStdString();
        if (c.page == u"askAll"_s) {
            EXPECT_TRUE(view().askPane()) << "the ask page has its view model";
        }
        if (c.page == u"help"_s) {
            EXPECT_TRUE(view().helpPane()) << "the help page has its view model";
        }
    }
}

TEST_F(MainViewModelTest, AnotherRecordingOrSeriesGetsAFreshPage)
{
    const SessionMeta a = recordingOn(0, QTime(9, 0), u"一"_s);
    const SessionMeta b = recordingOn(0, QTime(10, 0), u"二"_s);
    AppModel& m = make();
    m.setRoute(Route::session(a.id));
    const QString keyA = view().pageKey();
    SessionPane* pageA = view().sessionPane();
    ASSERT_TRUE(pageA);
    EXPECT_EQ(pageA->id(), a.id);
    // Moves the first page off its starting tab, so that a pane reused for the second recording
    // would show up as still being on the transcript.
    pageA->setTab(SessionPane::Tab::transcript);
    m.setRoute(Route::session(b.id));
    EXPECT_NE(view().pageKey(), keyA);
    // The pane is asked for again after the route changes; pageA belongs to the page that was left
    // and is not touched any more.
    ASSERT_TRUE(view().sessionPane());
    EXPECT_EQ(view().sessionPane()->id(), b.id);
    EXPECT_EQ(view().sessionPane()->tab(), SessionPane::Tab::summary);

    m.setRoute(Route::series(u"甲"_s));
    SeriesPaneModel* first = view().seriesPane();
    ASSERT_TRUE(first);
    // A half-typed question marks the first series page. It must not turn up on the page of the
    // next series.
    first->setQuestion(u"打了一半"_s);
    m.setRoute(Route::series(u"乙"_s));
    ASSERT_TRUE(view().seriesPane());
    EXPECT_EQ(view().seriesPane()->name(), u"乙"_s);
    EXPECT_EQ(view().seriesPane()->question(), QString());
}

TEST_F(MainViewModelTest, DropsQueueOnlyMediaAndNeverWhileRecording)
{
    AppModel& m = make();
    m.setRoute(Route::help());
    const QUrl pdf = QUrl::fromLocalFile(home.path(u"notes.pdf"_s));
    const QUrl mp3 = QUrl::fromLocalFile(home.path(u"talk.mp3"_s));
    const QUrl mov = QUrl::fromLocalFile(home.path(u"class.mov"_s));

    // With no media in the drop nothing is queued, and the window stays on the help page.
    EXPECT_FALSE(view().dropFiles({pdf}));
    EXPECT_EQ(m.route(), Route::help());
    EXPECT_TRUE(m.imports().items.empty());

    // One media file is enough for the drop to be taken: of the three files the PDF is passed over
    // and two are queued, the first named "talk" without its extension. Taking the drop also leads
    // to the record page.
    EXPECT_TRUE(view().dropFiles({pdf, mp3, mov}));
    EXPECT_EQ(m.route(), Route::record());
    ASSERT_EQ(m.imports().items.size(), 2u);
    EXPECT_EQ(m.imports().items[0].name, u"talk"_s);

    // The same mp3 was taken a moment ago, so the refusal comes from the phase alone. Preparing
    // and finishing count as busy just as recording does.
    for (const auto phase : {Recorder::Phase::recording, Recorder::Phase::finishing, Recorder::Phase::preparing}) {
        recorder->setPhase(phase);
        EXPECT_FALSE(view().dropFiles({mp3}));
    }
    EXPECT_EQ(m.imports().items.size(), 2u);
}

// A desktop with nothing to show or open a file with: the window says so and offers the path.
TEST_F(MainViewModelTest, WhatTheDesktopCannotOpenIsSaidWithItsPathToCopy)
{
    const SessionMeta shown = recordingOn(0, QTime(9, 0), u"讲座"_s);
    AppModel& m = make();
    // Called only so that the view model exists before the refusal handler is looked at. The
    // assertion then ends the test rather than letting an unset handler be called.
    view();
    ASSERT_TRUE(m.services().desktop->refused);
    const QString folder = library().folder(shown.id);
    // With true the refused action was showing the file in its folder, so the path offered is the
    // folder's. With false, further down, it is the file itself, and both the message and the path
    // name report.html.
    m.services().desktop->refused(folder + u"/report.html"_s, true);
    ASSERT_TRUE(alert.showing());
    EXPECT_EQ(alert.message(), u"没能打开文件管理器"_s);
    EXPECT_TRUE(alert.informative().endsWith(u"\n"_s + folder)) << alert.informative().toStdString();
    EXPECT_EQ(alert.buttons(), (QStringList{u"复制路径"_s, u"好"_s}));
    answer(0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), folder);

    m.services().desktop->refused(folder + u"/report.html"_s, false);
    EXPECT_EQ(alert.message(), u"没能打开「report.html」"_s);
    EXPECT_TRUE(alert.informative().endsWith(u"\n"_s + folder + u"/report.html"_s)) << alert.informative().toStdString();
    answer(1);
    EXPECT_FALSE(alert.showing());
}

TEST_F(MainViewModelTest, MovingToTheTrashAsksFirst)
{
    // The title looks like markup on purpose: the question has to show it letter by letter. The
    // marks U+2068 and U+2069 around it in the text keep a title's writing direction from
    // reordering the sentence.
    const SessionMeta shown = recordingOn(0, QTime(9, 0), u"<b>x</b>"_s);
    const SessionMeta other = recordingOn(0, QTime(10, 0), u"别的"_s);
    AppModel& m = make();
    view();
    m.setRoute(Route::session(shown.id));

    // Setting the pending recording is all it takes to raise the question; either answer clears it
    // again. Cancelling leaves both recordings in the list.
    m.setPendingDelete(m.meta(shown.id));
    ASSERT_TRUE(alert.showing());
    EXPECT_EQ(alert.message(), u"把这条记录移到回收站？"_s);
    EXPECT_EQ(alert.informative(), u"「\u2068<b>x</b>\u2069」的录音、视频、转写稿和总结会一起移到回收站，需要时还能从回收站找回。"_s);
    EXPECT_EQ(alert.buttons(), (QStringList{u"移到回收站"_s, u"取消"_s}));
    answer(1);
    EXPECT_FALSE(m.pendingDelete());
    EXPECT_EQ(m.sessions().size(), 2u);

    m.setPendingDelete(m.meta(other.id));
    answer(0);
    EXPECT_FALSE(m.pendingDelete());
    EXPECT_EQ(m.route(), Route::session(shown.id)) << "another recording went: the page stays";
    // Now the recording on the page goes itself, so the route falls back to the record page
    // instead of naming something that is gone.
    m.setPendingDelete(m.meta(shown.id));
    answer(0);
    EXPECT_TRUE(m.sessions().empty());
    EXPECT_EQ(m.route(), Route::record());
    EXPECT_FALSE(QDir(library().folder(shown.id)).exists());
}

TEST_F(MainViewModelTest, ASharedRecordingIsAskedAboutItsOnlinePage)
{
    const SessionMeta gone = recordingOn(0, QTime(9, 0), u"周会"_s);
    const SessionMeta kept = recordingOn(0, QTime(10, 0), u"例会"_s);
    AppModel& m = make();
    HttpPeer peer([](const HttpRequest&) { return HttpReply::text(200, "{}"); });
    // Points sharing at the local peer before the center is made, so that the delete request
    // arrives where the test can read it.
    settings().set(u"OrlatchShareBase"_s, peer.base());
    ModelShareHost host(m);
    SilentShareDialogs dialogs;
    ShareCenter center(host, dialogs, settings());
    // The share.json beside a recording is what marks it as shared. Its first field becomes the
    // end of the request's path and its third the bearer token, as checked below.
    for (const SessionMeta& s : {gone, kept})
        ShareFile::write(library().file(u"share.json"_s, s.id),
                         ShareRecord{u"page-"_s + s.id, u"https://share.test/p"_s, u"secret"_s, QString(64, u'0'), 0,
                                     QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc())});
    view().setShareCenter(&center);

    m.setPendingDelete(m.meta(gone.id));
    ASSERT_TRUE(alert.showing());
    EXPECT_EQ(alert.informative(), u"「\u2068周会\u2069」的录音、视频、转写稿和总结会一起移到回收站，需要时还能从回收站找回。\n\n"
                                   u"这条录音的网页报告还在线上分享，要一起删掉吗？"_s);
    EXPECT_EQ(alert.buttons(), (QStringList{u"移到回收站，并删除在线报告"_s, u"只移到回收站，链接保留"_s, u"取消"_s}));
    answer(0);
    EXPECT_FALSE(library().meta(gone.id));
    // The recording has left the library by the time answer() returns, but the request travels on
    // its own and has to be waited for.
    ASSERT_TRUE(waitFor([&] { return peer.requests().size() == 1; }));
    EXPECT_EQ(peer.requests()[0].method, "DELETE");
    EXPECT_EQ(peer.requests()[0].path, "/api/share/page-" + gone.id.toUtf8());
    EXPECT_EQ(peer.requests()[0].header("Authorization"), "Bearer secret");

    m.setPendingDelete(m.meta(kept.id));
    // With three buttons index 1 no longer cancels: it also moves the recording to the trash.
    answer(1);
    EXPECT_FALSE(library().meta(kept.id));
    EXPECT_EQ(m.sessions().size(), 0u);
}

TEST_F(MainViewModelTest, TheGuideShowsUntilFinished)
{
    make();
    EXPECT_TRUE(view().guideDue()) << "first start, empty library";
    // Appearing over an empty library does not use the guide up; finishGuide() ends it.
    view().appeared();
    EXPECT_TRUE(view().guideDue());
    view().finishGuide();
    EXPECT_FALSE(view().guideDue());
    // This setting brings the guide back even after it was finished once, and finishing has to
    // clear it, or the guide would stay due.
    settings().set(u"welcomeAgain"_s, true);
    EXPECT_TRUE(view().guideDue());
    view().finishGuide();
    // Each default is the opposite of what is expected, so a value that was never stored fails the
    // check.
    EXPECT_TRUE(settings().boolValue(u"welcomed"_s, false));
    EXPECT_FALSE(settings().boolValue(u"welcomeAgain"_s, true));
}

TEST_F(MainViewModelTest, ALibraryWithRecordingsSkipsTheGuide)
{
    recordingOn(1, QTime(9, 0), u"讲座"_s);
    make();
    // The recording alone settles it: the test neither finishes the guide nor sets "welcomed".
    view().appeared();
    EXPECT_FALSE(view().guideDue());
}

// Links in model output and notes: only web and mail links leave the app, and
// our own links open only recordings that exist.
TEST_F(MainViewModelTest, LinksOpenOnlyWhatTheyMay)
{
    const SessionMeta meta = recordingOn(0, QTime(9, 0), u"讲座"_s);
    AppModel& m = make();
    const struct {
        QString link;
        bool taken;
    } cases[] = {
        {u"kest-open:"_s + meta.id + u"@754"_s, true},
        {u"kest-open:20990101-000000-gone@5"_s, false},
        {u"orlatch://open/"_s + meta.id + u"?t=12"_s, true},
        {u"orlatch://open/20990101-000000-gone?t=1"_s, false},
        {u"file:///etc/passwd"_s, false},
        {u"javascript:alert(1)"_s, false},
        {u"smb://host/share"_s, false},
        {u"kest-seek:12"_s, false},
    };
    for (const auto& c : cases) {
        // Back to a known start, or a link taken in one round would make the next round look as if
        // it had moved the page too.
        m.setRoute(Route::record());
        m.setPendingSeek(std::nullopt);
        // The return value and the route must agree: a link that is taken leaves the record page,
        // a refused one changes nothing. "kest-seek:" names no recording and is refused here,
        // while the series page accepts it without moving.
        EXPECT_EQ(view().openLink(c.link), c.taken) << c.link.toStdString();
        EXPECT_EQ(m.route() != Route::record(), c.taken) << c.link.toStdString();
    }
    // The loop ended on a refused link with the seek cleared, so a good one is opened again to
    // check its target: "@754" asks for second 754, which is 12:34.
    view().openLink(u"kest-open:"_s + meta.id + u"@754"_s);
    EXPECT_EQ(m.pendingSeek(), (AppModel::SeekRequest{meta.id, 754}));
    EXPECT_EQ(m.route(), Route::session(meta.id));

    // The app links that any text view hands on go the same way.
    m.setRoute(Route::record());
    // The signal comes from the shared Links object, and the view model made earlier in the test
    // has to be listening. The unknown recording goes first, while the route is still at its
    // start.
    emit Links::instance()->appLinkActivated(QUrl(u"orlatch://open/20990101-000000-gone?t=1"_s));
    EXPECT_EQ(m.route(), Route::record());
    emit Links::instance()->appLinkActivated(QUrl(u"orlatch://open/"_s + meta.id + u"?t=30"_s));
    EXPECT_EQ(m.route(), Route::session(meta.id));
    EXPECT_EQ(m.pendingSeek(), (AppModel::SeekRequest{meta.id, 30}));
}
