// A recording's page on screen, driven by mouse and keys on its object names:
// opened from the sidebar and from a citation link, the head's rename, the
// summary streaming, edited and saved, the report built and shown in the web
// view with its time link, each notice and card in its case, the canaries, the
// keyboard; and pictures of each state under an X server of the test's own, in
// Chinese and English, light and dark, at the smallest and a large window size.
#include "SessionFixture.h"

#include "core/L10n.h"
#include "library/SessionLink.h"
#include "library/TranscriptParagraph.h"
#include "platform/playback/PlaybackEngine.h"
#include "player/MediaPlayer.h"
#include "services/RecordingPrefs.h"
#include "support/CanaryLibrary.h"
#include "support/CanaryViews.h"
#include "support/EveryLook.h"
#include "support/FileSizeLimit.h"
#include "support/FindNamed.h"
#include "support/HttpPeer.h"
#include "support/ShotFolder.h"
#include "ui/kit/Teardown.h"
#include "ui/kit/Theme.h"
#include "ui/main/Alert.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainViewModel.h"
#include "ui/session/ReportWebView.h"
#include "ui/session/SessionHead.h"
#include "ui/session/SessionReport.h"
#include "ui/session/SourceCard.h"
#include "ui/session/SummaryTab.h"
#include "ui/session/transcript/TranscriptEditing.h"
#include "ui/session/transcript/TranscriptTab.h"

#include <algorithm>
#include <iostream>

#include <QElapsedTimer>
#include <QAccessible>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QOpenGLContext>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

Q_IMPORT_QML_PLUGIN(Orlatch_SessionPlugin)
Q_IMPORT_QML_PLUGIN(Orlatch_MainPlugin)

using namespace Qt::StringLiterals;
using namespace sessiontest;
using Kind = ProviderProfile::Kind;

namespace {

// The web engine and our schemes in it come before the application object; as root
// the engine's sandbox cannot start. Its shared OpenGL context is made aside as the app's
// start makes it, from just after the application object.
const bool engineReady = [] {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
    ReportWebView::prepareApplicationAside();
    qAddPreRoutine([] { ReportWebView::startSharedContext(); });
    return true;
}();

const QString outlineReply = uR"({"navTitle": "增长课", "title": "增长课：先做一百个真用户", "thesis": "冷启动靠真用户", "lede": "讲冷启动。",
 "chapters": [{"start": "00:00:00", "label": "开场", "title": "开场：冷启动", "lede": ""},
              {"start": "00:10:00", "label": "留存", "title": "留存：每周看曲线", "lede": "留存比拉新重要"}],
 "qa": null, "highlights": [], "corrections": [], "ending": null, "closing": ""})"_s;

// Every stage of the report as the report tests answer them.
ModelAnswer reportScript(const ModelExchange& e)
{
    const QString& u = e.user;
    if (u.startsWith(u"把一场分享整理成一份学习笔记网页"_s))
        return ModelAnswer::of(outlineReply);
    if (u.startsWith(u"下面是一份学习笔记网页的提纲，以及第"_s))
        return ModelAnswer::of(uR"({"blocks": [{"kind": "quote", "text": "留存比拉新重要", "time": "00:01:10"}]})"_s);
    if (u.startsWith(u"下面是一份学习笔记网页的骨架"_s))
        return ModelAnswer::of(u"{\"edits\": []}"_s);
    if (u.startsWith(u"下面是"_s))
        return ModelAnswer::of(u"{}"_s);
    return SummaryScript::answer(e);
}

// The first item under `root` of that name that is shown.
QQuickItem* shownItem(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = shownItem(child, name))
            return found;
    return nullptr;
}

// Every TextEdit and Text under `root`: what it shows and how it reads it.
void texts(QQuickItem* root, QList<std::pair<QString, int>>& out)
{
    if ((root->inherits("QQuickText") || root->inherits("QQuickTextEdit") || root->inherits("QQuickTextInput"))
        && root->isVisible())
        out.append({root->property("text").toString(), root->property("textFormat").toInt()});
    for (QQuickItem* child : root->childItems())
        texts(child, out);
}

}  // namespace

class SessionPageTest : public SessionFixture {
protected:
    void TearDown() override
    {
        view_.reset();
        window_.reset();
        if (mainEngine_) {
            // The window goes before its engine: what its loaders are still making ends with them,
            // not half made inside the engine's own end (which damaged the heap for later tests).
            for (QObject* root : mainEngine_->rootObjects())
                delete root;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        mainEngine_.reset();
        main_.reset();
        SessionFixture::TearDown();
    }

    // The page of `meta` alone in a window of that size.
    QQuickItem* open(const SessionMeta& meta, QSize size = {1280, 1000})
    {
        view_.reset();
        window_.reset();
        SessionPane& p = page(meta);
        // With the transcript tab the main window gives it.
        QQmlComponent component(&engine_);
        component.setData("import QtQuick\nimport Orlatch.Session\nimport Orlatch.Session.Transcript\n"
                          "SessionPane { transcriptTab: Component { TranscriptTabView { tab: page.transcript } } }",
                          QUrl(u"qrc:/session-page-test.qml"_s));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        view_.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{u"page"_s, QVariant::fromValue<QObject*>(&p)}})));
        EXPECT_TRUE(view_) << component.errorString().toStdString();
        if (!view_)
            return nullptr;
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(size);
        window_->setColor(Theme::instance()->background());
        view_->setParentItem(window_->contentItem());
        view_->setSize(window_->size());
        QObject::connect(window_.get(), &QQuickWindow::widthChanged, view_.get(), [this] { view_->setSize(window_->size()); });
        QObject::connect(window_.get(), &QQuickWindow::heightChanged, view_.get(), [this] { view_->setSize(window_->size()); });
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get(), 30'000));
        window_->requestActivate();
        return view_.get();
    }
    SessionPane& current() { return *pages.back(); }

    QQuickWindow* window() const { return main_ ? mainWindow_ : window_.get(); }
    QQuickItem* item(const QString& name) const { return window() ? shownItem(window()->contentItem(), name) : nullptr; }
    // The item once it is on screen (lists and loaders build it a little later).
    QQuickItem* await(const QString& name, int ms = 10'000)
    {
        QQuickItem* found = nullptr;
        (void)waitFor([&] { return (found = item(name)) != nullptr && found->width() > 0; }, ms);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    bool gone(const QString& name) { return waitFor([&] { return item(name) == nullptr; }); }
    void focus(const QString& name)
    {
        QQuickItem* at = await(name);
        ASSERT_TRUE(at);
        at->forceActiveFocus(Qt::TabFocusReason);
    }
    QString textOf(const QString& name)
    {
        QQuickItem* at = await(name);
        return at ? at->property("text").toString() : QString();
    }

    // Scrolls the page so that the item is in view.
    void reveal(QQuickItem* at)
    {
        for (QQuickItem* up = at->parentItem(); up; up = up->parentItem()) {
            if (up->inherits("QQuickFlickable") && up->property("interactive").isValid()) {
                const double y = at->mapToItem(up->property("contentItem").value<QQuickItem*>(), QPointF()).y();
                const double room = up->height();
                const double most = std::max(0.0, up->property("contentHeight").toDouble() - room);
                up->setProperty("contentY", std::clamp(y - room / 3, 0.0, most));
                return;
            }
        }
    }
    void click(const QString& name)
    {
        QQuickItem* at = await(name);
        ASSERT_TRUE(at);
        reveal(at);
        // Layouts settle over a few frames: click where the item has come to rest.
        const auto centreOf = [at] { return at->mapToScene(QPointF(at->width() / 2, at->height() / 2)); };
        QPointF centre = centreOf();
        int still = 0;
        ASSERT_TRUE(waitFor([&] {
            const QPointF now = centreOf();
            still = now == centre ? still + 1 : 0;
            centre = now;
            return still >= 5;
        }));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    // Text as an input method commits it, into the item with the keys.
    void commit(const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(window()->activeFocusItem(), &event);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window(), k, modifiers);
    }
    // Waits for the next two frames to be on screen.
    void frames()
    {
        int swapped = 0;
        const auto c = QObject::connect(window(), &QQuickWindow::frameSwapped, window(), [&] { ++swapped; });
        window()->update();
        waitFor([&] { return swapped >= 2; }, 2000);
        QObject::disconnect(c);
    }

    // The report's web view once its page has loaded.
    QQuickItem* loadedReport()
    {
        QQuickItem* web = await(u"session.reportWeb.view"_s);
        if (!web)
            return nullptr;
        EXPECT_TRUE(waitFor([&] { return web->property("loadProgress").toInt() == 100 && !web->property("loading").toBool(); },
                            30'000));
        return web;
    }
    // Runs a script in the report page and waits for the title it leaves.
    QString script(QQuickItem* web, const QString& code)
    {
        const QString marker = u"done-"_s + QString::number(++scripts_);
        QMetaObject::invokeMethod(web, "runJavaScript",
                                  Q_ARG(QString, u"document.title = '"_s + marker + u":' + String((function(){"_s + code +
                                                     u"})());"_s));
        QString title;
        EXPECT_TRUE(waitFor([&] { return (title = web->property("title").toString()).startsWith(marker + u':'); }))
            << code.toStdString();
        return title.mid(marker.size() + 1);
    }

    // A link with that address laid over the top left of the report page; `clicked` by
    // the user's mouse, or else by the page's own script.
    void followLink(QQuickItem* web, const QString& address, bool clicked)
    {
        const QString centre = script(
            web, u"const a = document.createElement('a'); a.href = '"_s + address +
                     u"'; a.textContent = 'x'; a.style = 'position:fixed;left:0;top:0;width:120px;height:60px;"
                     u"display:block;z-index:99'; document.body.appendChild(a); "_s +
                     (clicked ? u""_s : u"a.click(); "_s) +
                     u"const r = a.getBoundingClientRect(); return (r.left + r.width / 2) + ',' + (r.top + r.height / 2)"_s);
        if (!clicked)
            return;
        const QStringList xy = centre.split(u',');
        ASSERT_EQ(xy.size(), 2) << centre.toStdString();
        const QPointF at = web->mapToScene(QPointF(xy[0].toDouble(), xy[1].toDouble()));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
    }

    // The main window over the model.
    QQuickWindow* openMain()
    {
        AppModel& m = model ? *model : make();
        Settings::standard().set(u"welcomed"_s, true);
        main_ = std::make_unique<MainViewModel>(m, Settings::standard(), alert_);
        mainEngine_ = std::make_unique<QQmlApplicationEngine>();
        mainEngine_->setNetworkAccessManagerFactory(&requests_);
        mainEngine_->setInitialProperties({{u"commands"_s, QVariant::fromValue(&commands_)},
                                           {u"view"_s, QVariant::fromValue(static_cast<QObject*>(main_.get()))}});
        mainEngine_->load(QUrl(u"qrc:/qt/qml/Orlatch/Main/MainWindow.qml"_s));
        mainWindow_ = qobject_cast<QQuickWindow*>(mainEngine_->rootObjects().value(0));
        EXPECT_TRUE(mainWindow_ && QTest::qWaitForWindowExposed(mainWindow_, 30'000));
        // Window-wide keys reach only the window that has the keyboard.
        if (mainWindow_) {
            mainWindow_->requestActivate();
            EXPECT_TRUE(QTest::qWaitForWindowActive(mainWindow_, 30'000));
        }
        return mainWindow_;
    }

    static QString log()
    {
        AppLog::flush();
        return QString::fromUtf8(readFile(AppLog::folder() + u"/orlatch.log"_s));
    }

    canaries::RequestLog requests_;  // before the engines, which it outlives
    QQmlEngine engine_;
    std::unique_ptr<QQuickItem> view_;
    std::unique_ptr<QQuickWindow> window_;
    Alert alert_;
    MainCommands commands_{[] {}};
    std::unique_ptr<MainViewModel> main_;
    std::unique_ptr<QQmlApplicationEngine> mainEngine_;
    QQuickWindow* mainWindow_ = nullptr;
    int scripts_ = 0;
};

TEST_F(SessionPageTest, OpensEachRecordingFromTheSidebarAndFromACitation)
{
    const SessionMeta everything = full();
    const SessionMeta waiting = untranscribed();
    AppModel& m = make();
    const SessionMeta running = transcribing(m);
    ASSERT_TRUE(openMain());

    const struct {
        SessionMeta meta;
        QString shows;  // an item only this recording's page shows
    } cases[] = {
        {everything, u"session.reportWeb.view"_s},
        {waiting, u"session.notTranscribed"_s},
        {running, u"session.summary.steps"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meta.title.toStdString());
        click(u"sidebar.session."_s + c.meta.id);
        ASSERT_TRUE(await(u"sessionPane"_s));
        ASSERT_TRUE(main_->sessionPane());
        EXPECT_EQ(main_->sessionPane()->id(), c.meta.id);
        EXPECT_EQ(main_->sessionPane()->head()->title(), c.meta.title);
        EXPECT_TRUE(await(c.shows));
        // The head is on the scrolling page; the report takes the whole content area.
        if (!main_->sessionPane()->showsReport()) {
            EXPECT_EQ(textOf(u"session.title"_s), c.meta.title);
        }
    }

    // A citation clicked in an answer: the recording at its moment, with the source card there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meta.title.toStdString());
        EXPECT_TRUE(main_->openLink(u"kest-open:"_s + c.meta.id + u"@30"_s));
        ASSERT_TRUE(waitFor([&] { return main_->sessionPane() && main_->sessionPane()->id() == c.meta.id; }));
        ASSERT_TRUE(waitFor([&] { return main_->sessionPane()->source() == std::optional(30.0); }));
        EXPECT_FALSE(m.pendingSeek());
        EXPECT_EQ(main_->sessionPane()->head()->title(), c.meta.title);
    }
    // Escape puts the source card away while no control has the keys; in the title field it
    // only leaves the field.
    ASSERT_TRUE(await(u"session.sourceCard"_s));
    focus(u"session.title"_s);
    key(Qt::Key_Escape);
    EXPECT_TRUE(item(u"session.sourceCard"_s));
    EXPECT_FALSE(await(u"session.title"_s)->hasActiveFocus());
    window()->contentItem()->forceActiveFocus();
    key(Qt::Key_Escape);
    EXPECT_TRUE(gone(u"session.sourceCard"_s));
    EXPECT_FALSE(main_->sessionPane()->source());

    // One that does not exist opens nothing.
    EXPECT_FALSE(main_->openLink(u"kest-open:20990101-000000-none@30"_s));
    EXPECT_EQ(main_->sessionPane()->id(), running.id);
}

// A recording's page replaced by another's from the sidebar leaves the window at once and goes in
// pieces after; its state stays until its view is gone, hearing nothing of the model meanwhile.
// Quitting while it is being taken down takes what is left at once, and loses nothing.
TEST_F(SessionPageTest, APageReplacedFromTheSidebarGoesAfterAndQuittingMidwayIsClean)
{
    const SessionMeta first = full();
    const SessionMeta second = untranscribed();
    AppModel& m = make();
    ASSERT_TRUE(openMain());
    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "quitting midway" : "taken down to the end");
        click(u"sidebar.session."_s + first.id);
        ASSERT_TRUE(await(u"session.reportWeb.view"_s));
        const QPointer<QQuickItem> oldView = await(u"sessionPane"_s);
        const QPointer<SessionPane> oldPane = main_->sessionPane();
        ASSERT_TRUE(oldView && oldPane && oldPane->id() == first.id);

        click(u"sidebar.session."_s + second.id);
        ASSERT_TRUE(main_->sessionPane() && main_->sessionPane()->id() == second.id);
        ASSERT_TRUE(oldView && oldPane) << "gone in the turn of the click";
        EXPECT_EQ(oldView->window(), nullptr);
        EXPECT_FALSE(oldView->isVisible());
        EXPECT_TRUE(Teardown::shared().busy());
        // The old page's state follows the model no more.
        const QString renamed = quitting ? u"改过的名字"_s : u"又改过的名字"_s;
        EXPECT_FALSE(m.rename(first.id, renamed));
        EXPECT_EQ(oldPane->meta().title, quitting ? u"又改过的名字"_s : first.title);
        if (!quitting) {
            ASSERT_TRUE(waitFor([&] { return !oldView; }, 30'000));
            ASSERT_TRUE(waitFor([&] { return !oldPane; }));
            EXPECT_TRUE(await(u"session.notTranscribed"_s));
            continue;
        }
        // The app quits: its windows go, then the window's view model.
        for (QObject* root : mainEngine_->rootObjects())
            delete root;
        EXPECT_FALSE(oldView) << "left behind by the window";
        main_.reset();
        EXPECT_FALSE(oldPane);
        EXPECT_FALSE(Teardown::shared().busy());
        EXPECT_EQ(library().meta(first.id).value_or(SessionMeta{}).title, renamed);
    }
}

// The page is made a little each frame, and its transcript tab again after it: what it is
// opened at reaches the page once it is there, and the transcript's line once its list is.
TEST_F(SessionPageTest, APageOpenedAtAMomentLandsOnItsLineInTheTranscript)
{
    const SessionMeta meta = full();
    AppModel& m = make();
    ASSERT_TRUE(openMain());
    const auto paragraphs = m.readableParagraphs(meta.id);
    for (const double moment : {1500.0, 600.0}) {
        SCOPED_TRACE(moment);
        // From another page, so that the recording's page is made anew.
        m.setRoute(Route::help());
        ASSERT_TRUE(waitFor([&] { return main_->page() == u"help"_s && item(u"sessionPane"_s) == nullptr; }));
        EXPECT_TRUE(main_->openLink(u"kest-open:"_s + meta.id + u"@"_s + QString::number(moment)));
        ASSERT_TRUE(waitFor([&] { return main_->sessionPane() && main_->sessionPane()->source() == std::optional(moment); }));
        EXPECT_FALSE(m.pendingSeek());
        ASSERT_TRUE(await(u"session.sourceCard"_s));
        click(u"session.sourceCard.open"_s);

        // The paragraph of the moment, centred in the list made after the click.
        const auto at = Transcript::paragraphIndex(paragraphs, moment);
        ASSERT_TRUE(at);
        TranscriptTab& tab = *main_->sessionPane()->transcript();
        QQuickItem* list = await(u"transcript.list"_s);
        ASSERT_TRUE(list);
        const auto rowShown = [&] {
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                      Q_ARG(int, tab.rowOf(paragraphs[*at].start)));
            if (!row)
                return false;
            const double top = row->y() - list->property("contentY").toDouble();
            return top >= 0 && top + row->height() <= list->height();
        };
        EXPECT_TRUE(waitFor(rowShown, 20'000)) << "the line of the moment is not in view";
    }
}

TEST_F(SessionPageTest, TheTitleIsRenamedByKeysAndARefusalStaysInTheField)
{
    const SessionMeta meta = full();
    ASSERT_TRUE(open(meta));
    current().setShowText(true);  // the head is on the scrolling page
    QQuickItem* title = await(u"session.title"_s);
    ASSERT_TRUE(title);
    click(u"session.title"_s);
    ASSERT_TRUE(title->hasActiveFocus());
    EXPECT_TRUE(current().head()->editingTitle());
    key(Qt::Key_A, Qt::ControlModifier);
    commit(u"  增长课（上）  "_s);
    key(Qt::Key_Return);
    EXPECT_EQ(library().meta(meta.id)->title, u"增长课（上）"_s);
    EXPECT_FALSE(title->hasActiveFocus()) << "Return ends the edit";
    EXPECT_EQ(title->property("text").toString(), u"增长课（上）"_s);

    // The disk refuses: the text stays in the field, which keeps the keys, and says why.
    click(u"session.title"_s);
    key(Qt::Key_A, Qt::ControlModifier);
    commit(u"增长课（下）"_s);
    {
        const FileSizeLimit limit(16);
        key(Qt::Key_Return);
    }
    EXPECT_EQ(library().meta(meta.id)->title, u"增长课（上）"_s);
    EXPECT_TRUE(title->hasActiveFocus());
    EXPECT_EQ(title->property("text").toString(), u"增长课（下）"_s);
    QQuickItem* error = await(u"session.title.error"_s);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->property("text").toString().startsWith(u"标题没有改成："_s));
    key(Qt::Key_Return);
    EXPECT_EQ(library().meta(meta.id)->title, u"增长课（下）"_s);
    EXPECT_TRUE(gone(u"session.title.error"_s));
}

TEST_F(SessionPageTest, TheSummaryStreamsInPlaceAndIsEditedAndSaved)
{
    const SessionMeta meta = full();
    QFile::remove(path(u"summary.md"_s, meta.id));
    QFile::remove(path(u"report.json"_s, meta.id));
    RecordingPrefs::setAutoClean(false);
    connect(Kind::openAICompatible).setPieceDelay(80);
    ASSERT_TRUE(open(meta));
    EXPECT_EQ(textOf(u"session.summary.notice"_s), u"还没有总结。选好模板后点「生成总结」。"_s);
    EXPECT_EQ(textOf(u"session.controls.generate"_s), u"生成总结"_s);

    click(u"session.controls.generate"_s);
    QQuickItem* streaming = await(u"session.summary.streaming"_s, 30'000);
    ASSERT_TRUE(streaming);
    EXPECT_TRUE(item(u"session.summary.steps"_s));
    EXPECT_FALSE(item(u"session.controls.generate"_s)->isEnabled());
    // The blocks already drawn stay as they are while the text grows.
    QQuickItem* first = nullptr;
    ASSERT_TRUE(waitFor([&] { return (first = shownItem(streaming, u"markdown.block0"_s)) != nullptr; }));
    const QString firstText = current().summary()->jobText();
    ASSERT_TRUE(waitFor([&] { return current().summary()->jobText().size() > firstText.size() + 24; }, 30'000));
    EXPECT_EQ(shownItem(streaming, u"markdown.block0"_s), first);

    QQuickItem* shown = await(u"session.summary.text"_s, 60'000);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(item(u"session.summary.streaming"_s));
    EXPECT_EQ(textOf(u"session.controls.generate"_s), u"重新生成"_s);

    // Edited by keys and saved as typed.
    click(u"session.summary.edit"_s);
    QQuickItem* editor = await(u"session.editor.text"_s);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(waitFor([&] { return editor->hasActiveFocus(); }));
    key(Qt::Key_A, Qt::ControlModifier);
    commit(u"# 自己写的\n\n- 第一点 [00:01:10]\n"_s);
    EXPECT_EQ(current().summary()->draftText(), u"# 自己写的\n\n- 第一点 [00:01:10]\n"_s);
    click(u"session.editor.save"_s);
    EXPECT_EQ(library().summary(meta.id), u"# 自己写的\n\n- 第一点 [00:01:10]\n"_s);
    ASSERT_TRUE(await(u"session.summary.text"_s));
    EXPECT_FALSE(item(u"session.editor"_s));
}

TEST_F(SessionPageTest, AReportIsBuiltShownAndItsTimeLinkPlays)
{
    const SessionMeta meta = full(true, u"<b>x</b> 增长课"_s, 700);
    QFile::remove(path(u"report.json"_s, meta.id));
    RecordingPrefs::setAutoClean(false);
    connect(Kind::openAICompatible, reportScript);
    ASSERT_TRUE(open(meta));
    // The page's player takes the recording's files; the dock plays them.
    ASSERT_TRUE(waitFor([&] { return current().player()->available(); }, 30'000));
    EXPECT_TRUE(await(u"session.dockPlayer"_s));
    EXPECT_FALSE(item(u"session.reportWeb"_s));
    click(u"session.reportCard.build"_s);
    ASSERT_TRUE(await(u"session.reportStatus.steps"_s));
    EXPECT_TRUE(gone(u"session.reportCard"_s));

    QQuickItem* web = nullptr;
    ASSERT_TRUE(waitFor([&] { return (web = item(u"session.reportWeb.view"_s)) != nullptr; }, 90'000));
    ASSERT_TRUE(loadedReport());
    EXPECT_TRUE(current().showsReport());
    // Under an X server, where Qt Quick draws with OpenGL, the window's context shares with the one
    // the web engine was handed.
    if (QGuiApplication::platformName() == u"xcb"_s) {
        QQuickWindow* window = web->window();
        auto* context = static_cast<QOpenGLContext*>(
            window->rendererInterface()->getResource(window, QSGRendererInterface::OpenGLContextResource));
        ASSERT_TRUE(context);
        ASSERT_TRUE(QOpenGLContext::globalShareContext());
        EXPECT_TRUE(QOpenGLContext::areSharing(context, QOpenGLContext::globalShareContext()));
    }
    EXPECT_EQ(item(u"session.tab.summary"_s) ? current().tabs()->value(0, u"title"_s).toString() : QString(), u"报告"_s);
    EXPECT_EQ(script(web, u"return document.querySelectorAll('a.t').length > 0"_s), u"true"_s);

    // A time link plays the recording from there and the page stays.
    const QUrl shownPage = web->property("url").toUrl();
    QElapsedTimer sinceClick;
    sinceClick.start();
    const QString link = script(web, u"const a = document.querySelectorAll('a.t')[1]; a.click(); return a.href"_s);
    const auto moment = SessionLink::parse(link);
    ASSERT_TRUE(moment) << link.toStdString();
    ASSERT_TRUE(waitFor([&] { return current().source().has_value(); }));
    EXPECT_EQ(current().source(), std::optional(moment->seconds));
    EXPECT_TRUE(await(u"session.sourceCard"_s));
    EXPECT_EQ(web->property("url").toUrl(), shownPage);
    // The player went to a second before it, and may have played on since the click (a busy
    // machine's page takes seconds to answer).
    const double played = current().player()->clock()->time();
    EXPECT_GE(played, moment->seconds - 1);
    EXPECT_LT(played, moment->seconds - 1 + double(sinceClick.elapsed()) / 1000 + 0.5)
        << "played from " << moment->seconds - 1 << ", " << sinceClick.elapsed() << " ms after the click";
    current().player()->pause();

    // A web link the user clicks goes to the desktop, and the view stays where it is;
    // one the page's script clicks goes nowhere.
    followLink(web, u"https://example.com/clicked-by-script"_s, false);
    ASSERT_TRUE(waitFor([&] { return log().contains(u"report view: not opened without a click: a https address"_s); }));
    followLink(web, u"https://example.com/x"_s, true);
    ASSERT_TRUE(waitFor([&] { return handedOn.contains(u"https://example.com/x"_s); }));
    EXPECT_FALSE(handedOn.contains(u"https://example.com/clicked-by-script"_s));
    EXPECT_EQ(web->property("url").toUrl(), shownPage);
}

TEST_F(SessionPageTest, TheReportViewLoadsNothingFromElsewhere)
{
    int asked = 0;
    HttpPeer elsewhere([&](const HttpRequest&) {
        ++asked;
        return HttpReply::text(200, "{}");
    });
    const SessionMeta meta = full();
    ASSERT_TRUE(open(meta));
    QQuickItem* web = loadedReport();
    ASSERT_TRUE(web);
    const QUrl shownPage = web->property("url").toUrl();

    // Nothing is fetched from the network, by script or by picture.
    EXPECT_EQ(script(web, u"const i = new Image(); i.src = '"_s + elsewhere.base() + u"/picture.png'; "
                          u"document.body.appendChild(i); return 1"_s),
              u"1"_s);
    QMetaObject::invokeMethod(web, "runJavaScript",
                              Q_ARG(QString, u"fetch('"_s + elsewhere.base() + u"/x').then(() => document.title = 'fetched')"
                                                 u".catch(() => document.title = 'refused')"_s));
    ASSERT_TRUE(waitFor([&] { return web->property("title").toString() == u"refused"_s; }));
    EXPECT_EQ(asked, 0);

    // Nor does the view go anywhere outside the recording's folder.
    script(web, u"location.href = 'file:///etc/hosts'; return 1"_s);
    ASSERT_TRUE(waitFor([&] { return log().contains(u"report view: kept from a file address"_s); }));
    EXPECT_EQ(web->property("url").toUrl(), shownPage);
    // A web address the page's script goes to opens nowhere, in the view or on the desktop
    // (the engine calls it a link, as it does a clicked one); the view stays.
    script(web, u"location.href = '"_s + elsewhere.base() + u"/page'; return 1"_s);
    ASSERT_TRUE(waitFor([&] { return log().contains(u"report view: not opened without a click: a http address"_s); }));
    EXPECT_TRUE(handedOn.isEmpty()) << handedOn.join(u' ').toStdString();
    EXPECT_EQ(script(web, u"return location.protocol"_s), u"file:"_s);
    EXPECT_EQ(web->property("url").toUrl(), shownPage);
    EXPECT_EQ(asked, 0);

    // The page's own anchors scroll inside it: the page moves to the chapter.
    ASSERT_EQ(script(web, u"document.body.style.minHeight = (innerHeight * 4) + 'px'; "
                          u"return document.getElementById('s1') !== null"_s),
              u"true"_s);
    EXPECT_EQ(script(web, u"scrollTo(0, 0); return scrollY"_s), u"0"_s);
    const QString top = script(web, u"return Math.round(document.getElementById('s1').getBoundingClientRect().top)"_s);
    ASSERT_NE(top.toInt(), 0) << "the chapter starts at the top already: the anchor could not show it moved";
    script(web, u"location.hash = '#s1'; return 1"_s);
    EXPECT_TRUE(waitFor([&] { return script(web, u"return location.hash"_s) == u"#s1"_s; }));
    EXPECT_TRUE(waitFor([&] {
        return script(web, u"return scrollY > 0 && document.getElementById('s1').getBoundingClientRect().top < "_s + top +
                               u" - 10"_s) == u"true"_s;
    })) << "scrolled to " << script(web, u"return scrollY"_s).toStdString();
    EXPECT_EQ(web->property("url").toUrl().adjusted(QUrl::RemoveFragment), shownPage.adjusted(QUrl::RemoveFragment));
}

TEST_F(SessionPageTest, EachNoticeAndCardShowsInItsCase)
{
    SessionMeta shortOne = addRecording(10, u"试录"_s);
    shortOne.awaitingKeep = true;
    shortOne.duration = 2.5;
    library().save(shortOne);
    library().saveTranscript({{0, 2, u"the test is on"_s}}, shortOne.id);
    SessionMeta english = addRecording(11, u"英文讲座"_s);
    english.duration = 3000;
    library().save(english);
    library().saveTranscript({{0, 5, u"the talk starts with the first users"_s}}, english.id);
    writeFile(library().audioURL(english.id), "audio");
    const SessionMeta waiting = untranscribed();
    SessionMeta corrected = full();
    library().saveReport(fullReport(fullSummary, {{u"章三"_s, u"张三"_s}, {u"欧拉奇"_s, u"Orlatch"_s}}), corrected.id);
    SessionMeta correctedAgain = full();
    library().saveReport(fullReport(fullSummary, {{u"里四"_s, u"李四"_s}, {u"奥兰朵"_s, u"Orlando"_s}}), correctedAgain.id);
    SessionMeta failed = full();
    QFile::remove(path(u"report.json"_s, failed.id));
    AppModel& m = make();
    m.setError(AppModel::ErrorMap::report, failed.id, u"服务没有回答"_s);

    const struct {
        SessionMeta meta;
        QStringList shows;
        QStringList hides;
    } cases[] = {
        {shortOne, {u"session.keepCard"_s}, {u"session.languageCard"_s, u"session.gaps"_s}},
        {english, {u"session.languageCard"_s, u"session.gaps"_s, u"session.gaps.retranscribe"_s}, {u"session.keepCard"_s}},
        {waiting, {u"session.notTranscribed"_s, u"session.summary.notice"_s}, {u"session.gaps"_s, u"session.reportCard"_s}},
        {corrected, {u"session.corrections"_s, u"session.reportWeb"_s}, {u"session.staleReport"_s}},
        {failed, {u"session.reportStatus.error"_s, u"session.reportCard"_s}, {u"session.corrections"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meta.title.toStdString());
        ASSERT_TRUE(open(c.meta));
        for (const QString& name : c.shows)
            EXPECT_TRUE(await(name)) << name.toStdString();
        for (const QString& name : c.hides)
            EXPECT_FALSE(item(name)) << name.toStdString();
    }
    // The language card's buttons: "不用" takes it away for good.
    ASSERT_TRUE(open(english));
    EXPECT_EQ(textOf(u"session.languageCard.retranscribe"_s), u"用「英语」重新转写"_s);
    click(u"session.languageCard.dismiss"_s);
    EXPECT_TRUE(gone(u"session.languageCard"_s));
    EXPECT_TRUE(library().meta(english.id)->languageHintDismissed.value_or(false));

    // The sound device went away while playing: the card, until the player lets go or plays.
    EXPECT_FALSE(item(u"session.soundLostCard"_s));
    emit current().player()->engine().soundLost(u"the sound device went away"_s);
    ASSERT_TRUE(await(u"session.soundLostCard"_s));
    EXPECT_EQ(textOf(u"session.soundLostCard.message"_s), u"声音设备不见了，播放停在了这里。再按播放，会用现在能用的声音设备接着放。"_s);
    EXPECT_TRUE(item(u"session.soundLostCard.play"_s));
    current().player()->unload();
    EXPECT_TRUE(gone(u"session.soundLostCard"_s));

    // Corrections: untick one by Space or by Return, add the other.
    const struct {
        SessionMeta recording;
        Qt::Key k;
        QString added;
    } ticks[] = {{corrected, Qt::Key_Space, u"欧拉奇"_s}, {correctedAgain, Qt::Key_Return, u"奥兰朵"_s}};
    for (const auto& [recording, k, added] : ticks) {
        SCOPED_TRACE(k == Qt::Key_Space ? "Space" : "Return");
        const size_t before = m.replacementRules().size();
        ASSERT_TRUE(open(recording));
        QQuickItem* box = await(u"session.corrections.item.0"_s);
        ASSERT_TRUE(box);
        box->forceActiveFocus(Qt::TabFocusReason);
        key(k);
        EXPECT_FALSE(box->property("checked").toBool());
        click(u"session.corrections.add"_s);
        EXPECT_TRUE(gone(u"session.corrections"_s));
        ASSERT_EQ(m.replacementRules().size(), before + 1);
        EXPECT_EQ(m.replacementRules().back().find, QStringList{added});
    }

    // A line of the summary with no passage behind it: the notice, for a while.
    ASSERT_TRUE(open(failed));
    current().summary()->traceSource(u"完全无关的一句"_s);
    EXPECT_TRUE(await(u"session.noSource"_s));
    EXPECT_TRUE(waitFor([&] { return !item(u"session.noSource"_s); }, 30'000));
}

TEST_F(SessionPageTest, CanariesShowAsTextAndOpenNothing)
{
    const SessionMeta meta = full(false, u"<b>x</b> <img src=x onerror=alert(1)>"_s);
    ASSERT_TRUE(open(meta));

    // The report page writes them as text.
    QQuickItem* web = loadedReport();
    ASSERT_TRUE(web);
    EXPECT_EQ(script(web, u"return document.body.innerText.includes('<img src=x onerror=alert(1)>')"_s), u"true"_s);
    EXPECT_EQ(script(web, u"return document.querySelectorAll('img[src=\"x\"]').length"_s), u"0"_s);

    // The text summary: every text plain, every canary as written; its links open nothing.
    current().setShowText(true);
    QQuickItem* summary = await(u"session.summary.text"_s);
    ASSERT_TRUE(summary);
    EXPECT_EQ(textOf(u"session.title"_s), u"<b>x</b> <img src=x onerror=alert(1)>"_s);
    QList<std::pair<QString, int>> shown;
    texts(view_.get(), shown);
    bool img = false;
    bool bold = false;
    for (const auto& [text, format] : shown) {
        if (text.contains(u'<')) {
            EXPECT_EQ(format, int(Qt::PlainText)) << text.toStdString();
        }
        img = img || text.contains(u"<img src=x onerror=alert(1)>"_s);
        bold = bold || text.contains(u"<b>x</b>"_s);
    }
    EXPECT_TRUE(img);
    EXPECT_TRUE(bold);
    for (const QString& link : {u"javascript:alert(1)"_s, u"file:///etc/passwd"_s, u"kest-seek:nan"_s}) {
        SCOPED_TRACE(link.toStdString());
        QMetaObject::invokeMethod(summary, "activate", Q_ARG(QVariant, link));
        EXPECT_FALSE(current().source());
    }
    EXPECT_TRUE(handedOn.isEmpty());
}

// Every name on the page a canary: the title and series, the speakers, marks,
// slides, summary and questions, the templates and AI services its pickers
// offer. Each tab is opened with each menu and popup in it (a stock menu item
// that read such a name crashed the page): every name shows as its characters
// and nothing is fetched for the images in them.
TEST_F(SessionPageTest, EveryNameOnThePageAndInItsMenusIsDrawnAsWritten)
{
    canaries::writeTemplates();
    providers->setProfiles(canaries::profiles());
    providers->select(providers->profiles().front().id);
    const SessionMeta meta = canaries::recording(library(), canaries::markup, canaries::remoteImage);
    canaries::fill(library(), meta);
    // The other recordings' series, each named by a canary: the series menu lists them.
    canaries::recordings(library());
    ASSERT_TRUE(openMain());
    click(u"sidebar.session."_s + meta.id);
    ASSERT_TRUE(await(u"sessionPane"_s));
    SessionPane& p = *main_->sessionPane();
    p.setShowText(true);

    const struct {
        QString tab;
        QString shows;  // an item of the tab once it is built
        QStringList names;
    } tabs[] = {
        {u"summary"_s, u"session.summary.text"_s, {canaries::markup, canaries::remoteImage, canaries::templateSyntax}},
        {u"transcript"_s, u"transcript.list"_s, {canaries::markup, canaries::remoteImage}},
        {u"slides"_s, u"session.slides.grid"_s, {canaries::markup}},
    };
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.tab.toStdString());
        p.setTabName(t.tab);
        ASSERT_TRUE(await(t.shows));
        canaries::expectCanariesPlain(*window(), await(u"sessionPane"_s), requests_, t.names);
    }
    // The series chip's menu is made when it opens.
    p.setTabName(u"summary"_s);
    click(u"session.series"_s);
    // The shown head's menu: a tab's part let go (the transcript's, with a head of its own)
    // waits for its deletion, which the test's waits do not run.
    QQuickItem* head = await(u"session.head"_s);
    ASSERT_TRUE(head);
    QObject* seriesMenu = findNamed(head, u"session.seriesMenu"_s);
    ASSERT_TRUE(seriesMenu);
    ASSERT_TRUE(waitFor([&] { return seriesMenu->property("opened").toBool(); }));
    // Every series a line of the menu, drawn as its characters.
    for (const QString& series : canaries::all) {
        SCOPED_TRACE(series.toStdString());
        EXPECT_TRUE(waitFor([&] { return findNamed(window()->contentItem(), u"session.seriesMenu.item."_s + series); }));
        EXPECT_TRUE(waitFor([&] { return canaries::shows(*window(), series); }));
    }
    EXPECT_TRUE(canaries::markupRead(*window()).isEmpty()) << canaries::markupRead(*window()).join(u'\n').toStdString();
    QMetaObject::invokeMethod(seriesMenu, "close");
    EXPECT_TRUE(requests_.toCanaryHost().isEmpty());
}

// The bottom bar shows the tabs' titles only while the whole wide bar (the tabs, the ask box
// and the dock) fits the page with room at its sides; else their symbols. It never runs off it.
TEST_F(SessionPageTest, TheBottomBarTurnsCompactWhenTheWholeBarDoesNotFit)
{
    const SessionMeta meta = full(true);
    const struct {
        int window;  // the main window's width: the page is it less the sidebar's 257 px
        bool english;
        bool compact;
        bool wholeQuestion;  // the ask box shows its whole question
    } cases[] = {{860, false, true, true},   {860, true, true, false},   {1000, false, false, true},
                 {1000, true, true, true},   {1440, false, false, true}, {1440, true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.window) + (c.english ? " en" : " zh"));
        L10n::useInterfaceLanguage(c.english);
        ASSERT_TRUE(open(meta, {c.window - 257, 800}));
        ASSERT_TRUE(await(u"session.dock"_s)) << "the dock is part of the bar";
        QQuickItem* bar = await(u"session.bottomBar"_s);
        ASSERT_TRUE(bar);
        frames();
        EXPECT_EQ(bar->property("compact").toBool(), c.compact);
        EXPECT_LE(bar->width(), view_->width() - 24) << "the bar runs off the page";
        // The box gives up width before the tabs lose their titles, and takes what is left.
        QQuickItem* field = await(u"session.askField"_s);
        ASSERT_TRUE(field);
        bool cut = false;
        for (const QQuickItem* part : field->findChildren<QQuickItem*>())
            cut = cut || part->property("truncated").toBool();
        EXPECT_EQ(cut, !c.wholeQuestion) << "the box is " << field->width() << " px for its question";
        for (const QString& name : {u"session.tabs"_s, u"session.askBox"_s, u"session.dock"_s}) {
            const QQuickItem* part = item(name);
            ASSERT_TRUE(part) << name.toStdString();
            EXPECT_LE(part->mapToItem(bar, QPointF(part->width(), 0)).x(), bar->width() - 6 + 0.5)
                << name.toStdString() << " runs out of the bar";
        }
    }
    L10n::useInterfaceLanguage(false);
}

// The summary's row (its pickers and its button) stays inside the page's column, in English
// at the smallest window too: a picker gives up width, cutting its name.
TEST_F(SessionPageTest, TheSummaryRowStaysInsideTheColumn)
{
    const SessionMeta waiting = untranscribed();
    // Where the row has room, every picker shows its whole name.
    connect(Kind::openAICompatible);
    ASSERT_TRUE(open(waiting, {860 - 257, 560}));
    ASSERT_TRUE(await(u"session.controls.generate"_s));
    frames();
    for (const QString& picker : {u"template"_s, u"profile"_s, u"language"_s}) {
        QQuickItem* p = await(u"session.controls."_s + picker);
        ASSERT_TRUE(p) << picker.toStdString();
        for (const QQuickItem* part : p->findChildren<QQuickItem*>())
            EXPECT_FALSE(part->property("truncated").toBool()) << picker.toStdString() << " cuts its name";
    }
    // The model picker showing the longest name a person can give a service.
    providers->setProfiles(canaries::profiles());
    const auto longest = std::max_element(providers->profiles().begin(), providers->profiles().end(),
                                          [](const auto& a, const auto& b) { return a.name.size() < b.name.size(); });
    providers->select(longest->id);
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "en" : "zh");
        L10n::useInterfaceLanguage(english);
        ASSERT_TRUE(open(waiting, {860 - 257, 560}));
        QQuickItem* card = await(u"session.notTranscribed"_s);
        QQuickItem* button = await(u"session.controls.generate"_s);
        ASSERT_TRUE(card && button);
        frames();
        const auto right = [this](QQuickItem* item) { return item->mapToItem(view_.get(), QPointF(item->width(), 0)).x(); };
        EXPECT_LE(right(button), right(card) + 0.5) << "the button runs past the column";
        EXPECT_FALSE(button->isEnabled()) << "nothing to summarise yet";
        for (const QString& picker : {u"template"_s, u"profile"_s, u"language"_s}) {
            QQuickItem* p = await(u"session.controls."_s + picker);
            ASSERT_TRUE(p) << picker.toStdString();
            EXPECT_GE(p->width(), 56) << picker.toStdString();
        }
    }
    L10n::useInterfaceLanguage(false);
}

TEST_F(SessionPageTest, EveryControlIsReachedByTabAndActsOnSpaceAndReturn)
{
    const SessionMeta meta = full();
    ASSERT_TRUE(open(meta));
    current().setShowText(true);
    ASSERT_TRUE(await(u"session.summary.text"_s));
    focus(u"session.title"_s);
    key(Qt::Key_Escape);

    // Around the page once: every control on the way has a name and a role.
    QStringList reached;
    QQuickItem* start = await(u"session.series"_s);
    start->forceActiveFocus(Qt::TabFocusReason);
    for (int i = 0; i < 60; ++i) {
        QQuickItem* focused = window()->activeFocusItem();
        ASSERT_TRUE(focused);
        if (!focused->objectName().isEmpty()) {
            if (!reached.isEmpty() && focused->objectName() == reached.first())
                break;
            reached.append(focused->objectName());
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(focused);
            ASSERT_TRUE(accessible) << focused->objectName().toStdString();
            EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << focused->objectName().toStdString();
            EXPECT_NE(accessible->role(), QAccessible::NoRole) << focused->objectName().toStdString();
        }
        key(Qt::Key_Tab);
    }
    for (const QString& name : {u"session.series"_s, u"session.title"_s, u"session.controls.template"_s,
                                u"session.controls.profile"_s, u"session.controls.language"_s,
                                u"session.controls.generate"_s, u"session.outline.edit"_s, u"session.summary.edit"_s,
                                u"session.tab.summary"_s, u"session.tab.transcript"_s, u"session.tab.slides"_s})
        EXPECT_TRUE(reached.contains(name)) << name.toStdString() << " in " << reached.join(u", "_s).toStdString();

    // Space and Return press the focused button, once.
    const auto pressedOnce = [&](const QString& name, Qt::Key k) {
        focus(name);
        QSignalSpy clicked(await(name), SIGNAL(clicked()));
        key(k);
        EXPECT_EQ(clicked.count(), 1) << name.toStdString();
    };
    pressedOnce(u"session.tab.transcript"_s, Qt::Key_Space);
    EXPECT_EQ(current().tab(), SessionPane::Tab::transcript);
    pressedOnce(u"session.tab.summary"_s, Qt::Key_Return);
    EXPECT_EQ(current().tab(), SessionPane::Tab::summary);
    pressedOnce(u"session.series"_s, Qt::Key_Return);
    key(Qt::Key_Escape);
    pressedOnce(u"session.summary.edit"_s, Qt::Key_Return);
    EXPECT_TRUE(await(u"session.editor"_s));
}

namespace {

// Whether a picture is all one colour.
bool plain(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (pixels.pixel(x, y) != pixels.pixel(0, 0))
                return false;
    return true;
}

}  // namespace

// Not run by itself: the look test below runs it under its X server (pictures in the
// temporary folder's orlatch-session-shots-<process id>).
TEST_F(SessionPageTest, Shots)
{
    const QString folder = qEnvironmentVariable("ORLATCH_SESSION_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by SessionPageLook under an X server";
    const bool english = qEnvironmentVariable("ORLATCH_SHOT_LANGUAGE") == u"en"_s;
    const bool dark = qEnvironmentVariable("ORLATCH_SHOT_APPEARANCE") == u"dark"_s;
    L10n::useInterfaceLanguage(english);
    Theme::instance()->setDark(dark);
    const QString suffix = (english ? u"-en-"_s : u"-zh-"_s) + (dark ? u"dark"_s : u"light"_s) + u".png"_s;
    // The page as the main window gives it room at its smallest (860 px), at its first size
    // (1000 × 680) and in a large one (1440 px): the window's width less the sidebar's 257 px.
    // Named by the window's width.
    const auto shoot = [&](const QString& name) {
        for (const QSize main : {QSize(860, 560), QSize(1000, 680), QSize(1440, 900)}) {
            const QSize size(main.width() - 257, main.height());
            window()->resize(size);
            ASSERT_TRUE(waitFor([&] { return view_->width() == size.width(); }));
            frames();
            QImage image;
            if (QQuickItem* web = item(u"session.reportWeb.view"_s)) {
                // The page's own frames come after its load, its colours and its layout at this
                // width: wait for its colours, then until two of its animation frames have passed
                // at the view's width, then until the view's place shows more than one colour.
                ASSERT_TRUE(waitFor([&] { return !web->property("loading").toBool(); }, 30'000));
                ASSERT_TRUE(waitFor([&] { return web->parentItem()->property("themed").toBool(); }, 30'000));
                const QString width = QString::number(qRound(web->width()));
                QString drawnAt;
                for (int attempt = 0; attempt < 50 && drawnAt != width; ++attempt) {
                    const QString marker = u"drawn-"_s + QString::number(++scripts_) + u':';
                    QMetaObject::invokeMethod(
                        web, "runJavaScript",
                        Q_ARG(QString, u"requestAnimationFrame(() => requestAnimationFrame(() => { document.title = '"_s +
                                           marker + u"' + window.innerWidth; }))"_s));
                    ASSERT_TRUE(waitFor([&] { return web->property("title").toString().startsWith(marker); }, 30'000));
                    drawnAt = web->property("title").toString().mid(marker.size());
                }
                ASSERT_EQ(drawnAt, width) << "the report's page never took the view's width";
                const QRect place = web->mapRectToScene(QRectF(0, 0, web->width(), web->height())).toRect();
                ASSERT_TRUE(waitFor(
                    [&] {
                        frames();
                        image = window()->grabWindow();
                        return !image.isNull() && !plain(image.copy(place.intersected(image.rect())));
                    },
                    30'000))
                    << name.toStdString() << " at " << size.width() << ": the report's view drew nothing";
            } else {
                frames();
                image = window()->grabWindow();
            }
            ASSERT_FALSE(image.isNull());
            ASSERT_TRUE(image.save(folder + u"/"_s + name + u"-"_s + QString::number(main.width()) + suffix));
        }
    };
    SessionMeta everything = full(true);
    // Its slides with their pictures, each a colour of its own.
    const std::vector<Slide> slides{{30, u"0030_00-00-30.jpg"_s, u"冷启动"_s},
                                    {300, u"0300_00-05-00.jpg"_s, {}},
                                    {900, u"0900_00-15-00.jpg"_s, {}}};
    library().saveSlides(slides, everything.id);
    const QColor colours[] = {QColor(0x2f, 0x6f, 0x9f), QColor(0x9f, 0x6f, 0x2f), QColor(0x3f, 0x8f, 0x5f)};
    for (size_t i = 0; i < slides.size(); ++i) {
        QImage picture(320, 180, QImage::Format_RGB32);
        picture.fill(colours[i]);
        const QString file = library().slideImageURL(slides[i].file, everything.id);
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_TRUE(picture.save(file, "JPG"));
    }
    RecordingPrefs::setAutoClean(false);

    ASSERT_TRUE(open(everything));
    ASSERT_TRUE(loadedReport());
    shoot(u"report"_s);

    current().setShowText(true);
    ASSERT_TRUE(await(u"session.summary.text"_s));
    shoot(u"summary"_s);
    current().setSource(70);
    ASSERT_TRUE(await(u"session.sourceCard"_s));
    shoot(u"source"_s);
    current().setSource(std::nullopt);

    // The transcript tab, its list scrolling the page's head; a paragraph open for editing.
    current().setTab(SessionPane::Tab::transcript);
    ASSERT_TRUE(await(u"transcript.list"_s));
    shoot(u"transcript"_s);
    current().transcript()->editParagraph(0);
    ASSERT_TRUE(await(u"transcript.editor.save"_s));
    shoot(u"paragraph-editor"_s);
    current().transcript()->editing()->cancel();

    current().setTab(SessionPane::Tab::slides);
    ASSERT_TRUE(await(u"session.slide.0900_00-15-00.jpg"_s));
    shoot(u"slides"_s);
    current().setTab(SessionPane::Tab::summary);

    // An answer over the page.
    library().saveAskHistory({{u"冷启动怎么做？"_s, u"先找一百个真用户 [00:00:10]。"_s,
                               QDateTime(QDate(2025, 3, 2), QTime(9, 0), QTimeZone::utc())}},
                             everything.id);
    model->raiseRevision();
    current().setAskOpen(true);
    ASSERT_TRUE(await(u"session.answerPanel"_s));
    shoot(u"answer"_s);
    current().setAskOpen(false);

    current().summary()->edit();
    ASSERT_TRUE(await(u"session.editor"_s));
    shoot(u"editor"_s);
    current().summary()->cancel();

    // The summary being written, half of it on screen.
    SessionMeta writing = full(false, u"正在写总结的课"_s);
    QFile::remove(path(u"summary.md"_s, writing.id));
    QFile::remove(path(u"report.json"_s, writing.id));
    connect(Kind::openAICompatible).setPieceDelay(400);
    ASSERT_TRUE(open(writing));
    current().controls()->generate();
    ASSERT_TRUE(waitFor([&] { return current().summary()->jobText().size() > 60; }, 30'000));
    shoot(u"streaming"_s);
    ASSERT_TRUE(waitFor([&] { return model->jobs().isEmpty(); }, 60'000));

    // The report offered, then being built.
    ASSERT_TRUE(open(writing));
    ASSERT_TRUE(await(u"session.reportCard"_s));
    shoot(u"report-card"_s);
    peer->setScript(reportScript);
    peer->setPieceDelay(300);
    current().report()->generate();
    ASSERT_TRUE(await(u"session.reportStatus.steps"_s));
    shoot(u"report-building"_s);
    current().setTab(SessionPane::Tab::transcript);
    ASSERT_TRUE(await(u"session.reportStatus.line"_s));
    shoot(u"report-building-transcript"_s);
    ASSERT_TRUE(waitFor([&] { return model->reportJobs().isEmpty(); }, 120'000));

    // Not transcribed; being transcribed.
    ASSERT_TRUE(open(untranscribed()));
    ASSERT_TRUE(await(u"session.notTranscribed"_s));
    shoot(u"untranscribed"_s);
    ASSERT_TRUE(open(transcribing(*model)));
    ASSERT_TRUE(await(u"session.summary.steps"_s));
    shoot(u"transcribing"_s);

    // The keep card; the language card with a stretch without text.
    SessionMeta shortOne = addRecording(10, u"试录"_s);
    shortOne.awaitingKeep = true;
    shortOne.duration = 2.5;
    library().save(shortOne);
    library().saveTranscript({{0, 2, u"the test is on"_s}}, shortOne.id);
    ASSERT_TRUE(open(shortOne));
    ASSERT_TRUE(await(u"session.keepCard"_s));
    shoot(u"keep"_s);
    SessionMeta spoken = addRecording(11, u"英文讲座"_s);
    spoken.duration = 3000;
    library().save(spoken);
    library().saveTranscript({{0, 5, u"the talk starts with the first users"_s}}, spoken.id);
    writeFile(library().audioURL(spoken.id), "audio");
    ASSERT_TRUE(open(spoken));
    ASSERT_TRUE(await(u"session.languageCard"_s));
    shoot(u"language"_s);
    emit current().player()->engine().soundLost(u"the sound device went away"_s);
    ASSERT_TRUE(await(u"session.soundLostCard"_s));
    shoot(u"sound-lost"_s);

    // Corrections offered over the report; a failed report.
    SessionMeta corrected = full();
    library().saveReport(fullReport(fullSummary, {{u"章三"_s, u"张三"_s}, {u"欧拉奇"_s, u"Orlatch"_s}}), corrected.id);
    ASSERT_TRUE(open(corrected));
    ASSERT_TRUE(await(u"session.corrections"_s));
    ASSERT_TRUE(loadedReport());
    shoot(u"corrections"_s);
    SessionMeta failed = full();
    QFile::remove(path(u"report.json"_s, failed.id));
    model->setError(AppModel::ErrorMap::report, failed.id, u"服务没有回答（HTTP 503）"_s);
    ASSERT_TRUE(open(failed));
    ASSERT_TRUE(await(u"session.reportStatus.error"_s));
    shoot(u"report-failed"_s);
}

TEST(SessionPageLook, DrawnInBothLanguagesAndAppearances)
{
    const QString folder = shotPath(u"orlatch-session-shots"_s);
    std::cout << "pictures in " << folder.toStdString() << std::endl;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ORLATCH_SESSION_SHOTS"_s, folder);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    // The first run drives the views under the X server too, not only offscreen.
    EXPECT_EQ(drawEveryLook(env, folder, firstLookRunsAll(u"--gtest_filter=SessionPageTest.*"_s, u"--gtest_filter=SessionPageTest.Shots"_s)), "");
    for (const QString& shot : {u"report"_s, u"summary"_s, u"source"_s, u"transcript"_s, u"paragraph-editor"_s, u"slides"_s, u"answer"_s,
                                u"editor"_s, u"streaming"_s, u"report-card"_s,
                                u"report-building"_s, u"report-building-transcript"_s, u"untranscribed"_s,
                                u"transcribing"_s, u"keep"_s, u"language"_s, u"corrections"_s, u"report-failed"_s}) {
        for (const QString& width : {u"860"_s, u"1000"_s, u"1440"_s}) {
            const QString base = folder + u"/"_s + shot + u"-"_s + width;
            const QImage light(base + u"-zh-light.png"_s);
            const QImage dark(base + u"-zh-dark.png"_s);
            ASSERT_FALSE(light.isNull()) << base.toStdString();
            ASSERT_FALSE(dark.isNull()) << base.toStdString();
            EXPECT_EQ(light.width(), width.toInt() - 257);
            EXPECT_NE(light.pixelColor(20, 20), dark.pixelColor(20, 20)) << base.toStdString();
            EXPECT_FALSE(QImage(base + u"-en-light.png"_s).isNull()) << base.toStdString();
            EXPECT_FALSE(QImage(base + u"-en-dark.png"_s).isNull()) << base.toStdString();
        }
    }
}
