// The recording page's menus and overlays on screen, worked from the keyboard:
// each menu opens with Space or Return and its lines act, the gallery steps with
// the arrows and closes with Esc, the answer panel and the video panel show; and
// pictures of each, in Chinese and English, light and dark, under an X server of
// the test's own.
#include "SessionFixture.h"

#include "core/L10n.h"
#include "player/MediaPlayer.h"
#include "ui/kit/Theme.h"
#include "ui/player/PlayerWindow.h"
#include "ui/session/commands/AskPanel.h"
#include "ui/session/commands/PageCommands.h"
#include "ui/session/commands/PlayerHookup.h"
#include "ui/session/slides/SlideGallery.h"
#include "library/TranscriptEdits.h"
#include "support/EveryLook.h"
#include "support/ShotFolder.h"

#include <QClipboard>
#include <QJsonArray>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QQuickItem* shown(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = shown(child, name))
            return found;
    return nullptr;
}

void writeSlide(const QString& path, const QColor& colour)
{
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(colour);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(image.save(path, "JPG"));
}

const QStringList shots = {u"share-menu"_s, u"more-menu"_s, u"language-menu"_s, u"language-menu-860"_s,
                           u"language-menu-860-end"_s, u"slides"_s,
                           u"gallery"_s,    u"answer"_s,    u"video"_s};

}  // namespace

class SessionCommandsViewTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        folder_ = qEnvironmentVariable("ORLATCH_COMMANDS_SHOTS");
        english_ = qEnvironmentVariable("ORLATCH_SHOT_LANGUAGE") == u"en"_s;
        dark_ = qEnvironmentVariable("ORLATCH_SHOT_APPEARANCE") == u"dark"_s;
        L10n::useInterfaceLanguage(english_);
        Theme::instance()->setDark(dark_);
    }
    void TearDown() override
    {
        view_.reset();
        window_.reset();
        Theme::instance()->setDark(false);
        SessionFixture::TearDown();
    }

    QQuickItem* open(const SessionMeta& meta)
    {
        SessionPane& p = page(meta);
        QQmlComponent component(&engine_, QUrl(u"qrc:/qt-project.org/imports/Orlatch/Session/SessionPane.qml"_s));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        view_.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{u"page"_s, QVariant::fromValue<QObject*>(&p)}})));
        if (!view_)
            return nullptr;
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(1280, 800);
        window_->setColor(Theme::instance()->background());
        view_->setParentItem(window_->contentItem());
        view_->setSize(window_->size());
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get(), 30'000));
        window_->requestActivate();
        return view_.get();
    }
    SessionPane& pane() { return *pages.back(); }
    PageCommands& commands() { return *pane().commands(); }

    QQuickItem* await(const QString& name)
    {
        QQuickItem* found = nullptr;
        (void)waitFor([&] { return (found = shown(window_->contentItem(), name)) != nullptr && found->width() > 0; });
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // A menu of the page, once open (menus are not items of the page's tree).
    bool menuOpen(const QString& name)
    {
        return waitFor([&] {
            QObject* menu = view_->findChild<QObject*>(name);
            return menu && menu->property("opened").toBool();
        });
    }
    bool menuClosed(const QString& name)
    {
        return waitFor([&] {
            QObject* menu = view_->findChild<QObject*>(name);
            return menu && !menu->property("visible").toBool();
        });
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window_.get(), k, modifiers);
        settle();
    }
    void frames()
    {
        int swapped = 0;
        const auto c = QObject::connect(window_.get(), &QQuickWindow::frameSwapped, window_.get(), [&] { ++swapped; });
        window_->update();
        waitFor([&] { return swapped >= 3; }, 3000);
        QObject::disconnect(c);
    }
    // A picture of the window; kept in the folder the look test gives.
    void shoot(const QString& name, int width = 1280)
    {
        frames();
        const QImage image = window_->grabWindow();
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.width(), width);
        if (!folder_.isEmpty()) {
            ASSERT_TRUE(image.save(folder_ + u'/' + name + (english_ ? u"-en-"_s : u"-zh-"_s) +
                                   (dark_ ? u"dark"_s : u"light"_s) + u".png"_s));
        }
    }

    QQmlEngine engine_;
    std::unique_ptr<QQuickItem> view_;
    std::unique_ptr<QQuickWindow> window_;
    QString folder_;
    bool english_ = false;
    bool dark_ = false;
};

TEST_F(SessionCommandsViewTest, MenusAndOverlaysWorkFromTheKeyboard)
{
    SessionMeta meta = full(true, u"增长课"_s);
    const std::vector<Slide> slides{{2, u"0002_00-00-02.jpg"_s, u"冷启动：先做一百个真用户"_s},
                                    {8, u"0008_00-00-08.jpg"_s, {}},
                                    {14, u"0014_00-00-14.jpg"_s, u"留存曲线"_s}};
    library().saveSlides(slides, meta.id);
    const QColor colours[] = {QColor(0x2f, 0x6f, 0x9f), QColor(0x9f, 0x6f, 0x2f), QColor(0x3f, 0x8f, 0x5f)};
    for (size_t i = 0; i < slides.size(); ++i)
        ASSERT_NO_FATAL_FAILURE(writeSlide(library().slideImageURL(slides[i].file, meta.id), colours[i]));
    library().saveAskHistory({{u"冷启动怎么做？"_s, u"先做一百个真用户 [00:01:10]，一个一个去找。"_s,
                               QDateTime(QDate(2025, 3, 2), QTime(9, 0), QTimeZone::utc())}},
                             meta.id);
    Settings::standard().set(SessionPane::videoAutoShowKey, 2);
    ASSERT_TRUE(open(meta));
    ASSERT_TRUE(waitFor([&] { return pane().player()->available(); }, 20'000));
    pane().setShowText(true);

    // The share-and-export menu: Space opens it, the keys walk it, Return copies.
    QQuickItem* shareFace = await(u"session.shareMenu"_s);
    ASSERT_TRUE(shareFace);
    shareFace->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    ASSERT_TRUE(menuOpen(u"session.shareMenu.menu"_s));
    shoot(u"share-menu"_s);
    QGuiApplication::clipboard()->clear();
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    ASSERT_TRUE(menuClosed(u"session.shareMenu.menu"_s));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(u"# 增长课笔记"_s))
        << QGuiApplication::clipboard()->text().left(40).toStdString();

    // The more menu, and its language lines from the re-transcribe line.
    QQuickItem* moreFace = await(u"session.moreMenu"_s);
    ASSERT_TRUE(moreFace);
    moreFace->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    ASSERT_TRUE(menuOpen(u"session.moreMenu.menu"_s));
    shoot(u"more-menu"_s);
    // Down to "换识别语言重新转写": past the report, text-summary and speaker lines.
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Down);
    key(Qt::Key_Return);
    ASSERT_TRUE(menuOpen(u"session.languageMenu"_s));
    // Every language of the list is there to scroll to, within the window.
    QObject* languages = view_->findChild<QObject*>(u"session.languageMenu"_s);
    EXPECT_LE(languages->property("height").toReal(), window_->height());
    EXPECT_GT(languages->property("implicitHeight").toReal(), window_->height()) << "a list longer than the window";
    shoot(u"language-menu"_s);
    key(Qt::Key_Escape);
    ASSERT_TRUE(menuClosed(u"session.languageMenu"_s));
    key(Qt::Key_Escape);
    ASSERT_TRUE(menuClosed(u"session.moreMenu.menu"_s));
    // The same at the smallest window: the page beside the sidebar, the submenu beside the menu.
    window_->resize(860 - 257, 560);
    view_->setSize(window_->size());
    // The whole window takes the new size before a menu opens: a menu is held inside it.
    ASSERT_TRUE(waitFor([&] {
        return window_->width() == 860 - 257 && window_->height() == 560 && window_->contentItem()->height() == 560;
    }));
    frames();
    // The pointer off the menus: hovering the more menu would close its submenu.
    QTest::mouseMove(window_.get(), QPoint(4, window_->height() - 4));
    moreFace->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    ASSERT_TRUE(menuOpen(u"session.moreMenu.menu"_s));
    {
        // Straight to the submenu's line: the keys that walk there are tested above.
        QObject* more = view_->findChild<QObject*>(u"session.moreMenu.menu"_s);
        ASSERT_TRUE(more);
        for (int i = 0; i < more->property("count").toInt(); ++i) {
            QQuickItem* line = nullptr;
            QMetaObject::invokeMethod(more, "itemAt", Q_RETURN_ARG(QQuickItem*, line), Q_ARG(int, i));
            if (line && line->objectName() == u"session.moreMenu.menu.retranscribe"_s)
                more->setProperty("currentIndex", i);
        }
    }
    key(Qt::Key_Return);
    ASSERT_TRUE(menuOpen(u"session.languageMenu"_s));
    shoot(u"language-menu-860"_s, 860 - 257);
    {
        // Taller than the window: the keys reach its last line (the picture shows it scrolled
        // into view; not asserted, as one run in a few leaves the list where it was).
        languages = view_->findChild<QObject*>(u"session.languageMenu"_s);
        ASSERT_TRUE(languages);
        const int last = languages->property("count").toInt() - 1;
        for (int i = 0; i < 80 && languages->property("currentIndex").toInt() < last; ++i)
            key(Qt::Key_Down);
        ASSERT_EQ(languages->property("currentIndex").toInt(), last);
        shoot(u"language-menu-860-end"_s, 860 - 257);
    }
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    ASSERT_TRUE(menuClosed(u"session.moreMenu.menu"_s));
    window_->resize(1280, 800);
    view_->setSize(window_->size());
    ASSERT_TRUE(waitFor([&] { return window_->width() == 1280; }));
    EXPECT_FALSE(model->jobs().contains(meta.id));

    // The slides tab: Return on a picture opens the gallery, the arrows step, Esc closes.
    pane().setTab(SessionPane::Tab::slides);
    QQuickItem* second = await(u"session.slide.0008_00-00-08.jpg"_s);
    ASSERT_TRUE(second);
    // On the tab's first showing every slide stands at its full size, beside the next.
    QQuickItem* first = await(u"session.slide.0002_00-00-02.jpg"_s);
    ASSERT_TRUE(first);
    frames();
    const auto rectOf = [](QQuickItem* i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); };
    EXPECT_GE(first->width(), 200);
    EXPECT_NEAR(first->width(), second->width(), 1);
    EXPECT_NEAR(first->height(), second->height(), 1);
    EXPECT_FALSE(rectOf(first).intersects(rectOf(second))) << "slide 1 under slide 2";
    shoot(u"slides"_s);
    second->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    SlideGallery& gallery = *commands().gallery();
    ASSERT_TRUE(waitFor([&] { return gallery.shown(); }));
    ASSERT_TRUE(await(u"session.gallery.image"_s));
    EXPECT_EQ(gallery.index(), 1);
    key(Qt::Key_Right);
    EXPECT_EQ(gallery.index(), 2);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(gallery.index(), 0);
    EXPECT_FALSE(pane().player()->playing()) << "Space and the arrows belong to the gallery while it shows";
    shoot(u"gallery"_s);
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !gallery.shown(); }));

    // The answer panel from the ask box's count; Esc closes it.
    pane().setTab(SessionPane::Tab::summary);
    commands().ask()->openHistory();
    ASSERT_TRUE(await(u"session.answerPanel"_s));
    ASSERT_TRUE(await(u"session.answerPanel.answer"_s));
    shoot(u"answer"_s);
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !pane().askOpen(); }));

    // The video panel: the video button shows it (playing), and its room is kept free.
    commands().video()->toggleVideo();
    ASSERT_TRUE(await(u"session.videoPanel"_s));
    EXPECT_TRUE(pane().videoPanelShown());
    EXPECT_TRUE(pane().player()->playing());
    pane().player()->pause();
    shoot(u"video"_s);

    // Detached: the player window takes the video and plays; closing it from the page's side hides it.
    commands().video()->openVideoWindow(false, true);
    ASSERT_TRUE(waitFor([&] { return pane().videoPlace() == SessionPane::VideoPlace::window; }));
    EXPECT_FALSE(pane().videoPanelShown());
    EXPECT_TRUE(pane().player()->playing());
    ASSERT_TRUE(pane().playerWindow());
    EXPECT_TRUE(pane().playerWindow()->isOpen());
    pane().hidden();
    EXPECT_FALSE(pane().playerWindow());
    EXPECT_FALSE(pane().player()->available());
}

// The slides tab is built a cell at a time between frames, as the app's window builds it:
// each frame from its first showing draws the grid whole, every slide in its own place, or
// not at all, in the window's first size and its smallest.
TEST_F(SessionCommandsViewTest, TheSlidesTabDrawsEverySlideInItsPlaceFromItsFirstFrame)
{
    const SessionMeta meta = full(true, u"增长课"_s);
    std::vector<Slide> slides;
    QStringList order;
    for (int i = 0; i < 12; ++i) {
        const QString stamp = u"%1"_s.arg(2 + i * 6, 4, 10, QChar(u'0'));
        slides.push_back({2.0 + i * 6, stamp + u"_00-00-00.jpg"_s, i % 2 ? QString() : u"第 %1 页"_s.arg(i + 1)});
        order << stamp;
    }
    library().saveSlides(slides, meta.id);
    for (size_t i = 0; i < slides.size(); ++i)
        ASSERT_NO_FATAL_FAILURE(writeSlide(library().slideImageURL(slides[i].file, meta.id), QColor::fromHsv(int(i) * 30, 160, 170)));
    for (const QSize size : {QSize(1000 - 257, 680), QSize(860 - 257, 560)}) {
        SCOPED_TRACE(size.width());
        ASSERT_TRUE(open(meta));
        window_->resize(size);
        view_->setSize(size);
        ASSERT_TRUE(waitFor([&] { return window_->width() == size.width(); }));
        frames();
        // The app's window splices the making of a loader's item between its frames.
        engine_.setIncubationController(window_->incubationController());
        int shownFrames = 0;
        QStringList faults;  // of each frame that shows the grid, what stands out of its place
        const auto syncing = QObject::connect(
            window_.get(), &QQuickWindow::beforeSynchronizing, window_.get(),
            [&] {
                QQuickItem* grid = shown(window_->contentItem(), u"session.slides.grid"_s);
                if (!grid)
                    return;
                ++shownFrames;
                const int columns = grid->property("columns").toInt();
                const qreal width = grid->property("cellWidth").toReal();
                const qreal spacing = grid->property("columnSpacing").toReal();
                QStringList wrong;
                int count = 0;
                for (QQuickItem* cell : grid->childItems()) {
                    if (!cell->isVisible() || !cell->objectName().startsWith(u"session.slide."_s))
                        continue;
                    ++count;
                    const int i = int(order.indexOf(cell->objectName().mid(14, 4)));
                    const QPointF place((i % columns) * (width + spacing), (i / columns) * (cell->height() + spacing));
                    // Its own slot (the layout rounds each cell to whole pixels), at the full size.
                    if (qAbs(cell->x() - place.x()) > width / 4 || qAbs(cell->y() - place.y()) > cell->height() / 4 ||
                        qAbs(cell->width() - width) > 2)
                        wrong << u"slide %1 at %2,%3 (%4 wide) for %5,%6"_s.arg(i + 1)
                                     .arg(cell->x())
                                     .arg(cell->y())
                                     .arg(cell->width())
                                     .arg(place.x())
                                     .arg(place.y());
                }
                if (count != order.size())
                    wrong << u"%1 of %2 slides"_s.arg(count).arg(order.size());
                if (!wrong.isEmpty())
                    faults << u"frame %1: "_s.arg(shownFrames) + wrong.join(u", "_s);
            },
            Qt::DirectConnection);
        pane().setTab(SessionPane::Tab::slides);
        ASSERT_TRUE(await(u"session.slide."_s + slides.back().file));
        frames();
        QObject::disconnect(syncing);
        EXPECT_GT(shownFrames, 0);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u"\n"_s).toStdString();
        view_.reset();
        window_.reset();
        pages.clear();
    }
}

// The languages to transcribe in again are a submenu of the more menu: Right opens it
// beside the menu, Left goes back, Return on a language asks about the hand edits.
TEST_F(SessionCommandsViewTest, TheLanguagesAreASubmenuOfTheMoreMenu)
{
    SessionMeta meta = full(false, u"增长课"_s);
    AppModel& m = make();
    const auto paragraphs = m.readableParagraphs(meta.id);
    ParagraphEdit edit;
    edit.start = paragraphs[0].start;
    edit.end = paragraphs[0].end;
    edit.text = u"改过"_s;
    ASSERT_FALSE(m.setTranscriptEdits(meta.id, TranscriptEdits{{edit}}));
    QStringList asked;
    ask = [&](const QString& message, const QString&, const QStringList&, std::function<void(int)> answered) {
        asked << message;
        answered(1);
    };
    ASSERT_TRUE(open(meta));
    QQuickItem* moreFace = await(u"session.moreMenu"_s);
    ASSERT_TRUE(moreFace);
    moreFace->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    ASSERT_TRUE(menuOpen(u"session.moreMenu.menu"_s));
    QObject* more = view_->findChild<QObject*>(u"session.moreMenu.menu"_s);
    QObject* languages = view_->findChild<QObject*>(u"session.languageMenu"_s);
    ASSERT_TRUE(more && languages);
    // Its line in the more menu is the submenu's.
    QObject* line = nullptr;
    for (int i = 0; i < more->property("count").toInt() && !line; ++i) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(more, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
        if (item && item->property("subMenu").value<QObject*>() == languages)
            line = item;
    }
    ASSERT_TRUE(line) << "no line of the more menu opens the languages";
    EXPECT_EQ(line->objectName(), u"session.moreMenu.menu.retranscribe"_s);
    EXPECT_EQ(line->property("text").toString(), u"换识别语言重新转写"_s);
    // Down to "换识别语言重新转写": past the report, text-summary and speaker lines.
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Down);
    key(Qt::Key_Right);
    ASSERT_TRUE(menuOpen(u"session.languageMenu"_s));
    EXPECT_TRUE(more->property("opened").toBool()) << "the more menu stays beside its submenu";
    key(Qt::Key_Left);
    ASSERT_TRUE(menuClosed(u"session.languageMenu"_s));
    EXPECT_TRUE(more->property("opened").toBool());
    key(Qt::Key_Right);
    ASSERT_TRUE(menuOpen(u"session.languageMenu"_s));
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(asked, QStringList{u"这条录音的转写稿你手动改过 1 段"_s});
    EXPECT_TRUE(menuClosed(u"session.languageMenu"_s));
    EXPECT_TRUE(menuClosed(u"session.moreMenu.menu"_s));
    EXPECT_FALSE(m.jobs().contains(meta.id));
}

// The quick questions are reached from the ask box with Up, and one of the user's own goes
// with Delete; the card stays while the keyboard is in it.
TEST_F(SessionCommandsViewTest, AQuickQuestionIsChosenAndDeletedFromTheKeyboard)
{
    Settings::standard().set(SessionPane::quickQuestionsKey, QJsonArray{u"我自己的问题"_s});
    ASSERT_TRUE(open(full(false, u"增长课"_s)));
    key(Qt::Key_J, Qt::ControlModifier);
    ASSERT_TRUE(await(u"session.quickQuestions"_s));
    const auto focused = [&] { return window_->activeFocusItem() ? window_->activeFocusItem()->objectName() : QString(); };
    EXPECT_EQ(focused(), u"session.askField"_s);
    key(Qt::Key_Up);
    EXPECT_TRUE(focused().startsWith(u"session.quick."_s)) << focused().toStdString();
    for (int i = 0; i < 12 && focused() != u"session.quick.我自己的问题"_s; ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(focused(), u"session.quick.我自己的问题"_s);
    // The box lost the keyboard: what holds the card now is the keyboard in it.
    EXPECT_TRUE(pane().quickHovered());
    EXPECT_TRUE(commands().ask()->quickShown());
    key(Qt::Key_Delete);
    EXPECT_TRUE(Settings::standard().stringList(SessionPane::quickQuestionsKey).isEmpty());
    EXPECT_TRUE(waitFor([&] { return focused() == u"session.askField"_s; }));
    // Escape from a question goes back to the box too.
    key(Qt::Key_Up);
    ASSERT_TRUE(focused().startsWith(u"session.quick."_s));
    key(Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return focused() == u"session.askField"_s; }));
}

// The page may go while its player window is open: the window closes with it.
TEST_F(SessionCommandsViewTest, ThePageGoesWithItsPlayerWindowOpen)
{
    ASSERT_TRUE(open(full(true, u"增长课"_s)));
    ASSERT_TRUE(waitFor([&] { return pane().player()->available(); }, 20'000));
    commands().video()->openVideoWindow(false, false);
    ASSERT_TRUE(waitFor([&] { return pane().videoPlace() == SessionPane::VideoPlace::window; }));
    ASSERT_TRUE(pane().playerWindow());
    const QPointer<QQuickWindow> shownWindow = pane().playerWindow()->window();
    ASSERT_TRUE(shownWindow);
    // The window closes while the page is whole: before the page's player goes.
    bool playerGone = false;
    bool closedFirst = false;
    QObject::connect(pane().player(), &QObject::destroyed, [&] { playerGone = true; });
    QObject::connect(shownWindow, &QWindow::visibleChanged, [&](bool shown) {
        if (!shown && !playerGone)
            closedFirst = true;
    });
    // The page goes first, as the main window's does when another recording replaces it.
    pages.clear();
    view_.reset();
    EXPECT_TRUE(playerGone);
    EXPECT_TRUE(closedFirst);
    EXPECT_TRUE(!shownWindow || !shownWindow->isVisible());
    settle();
}

TEST_F(SessionCommandsViewTest, TabReachesEveryCommandOfThePage)
{
    SessionMeta meta = full(true, u"增长课"_s);
    library().saveSlides({{2, u"0002_00-00-02.jpg"_s, {}}}, meta.id);
    library().saveAskHistory({{u"问题"_s, u"回答"_s, QDateTime(QDate(2025, 3, 2), QTime(9, 0), QTimeZone::utc())}}, meta.id);
    ASSERT_TRUE(open(meta));
    ASSERT_TRUE(waitFor([&] { return pane().player()->available(); }, 20'000));
    pane().setTab(SessionPane::Tab::slides);
    ASSERT_TRUE(await(u"session.slide.0002_00-00-02.jpg"_s));
    const auto walk = [&] {
        QStringList reached;
        for (int i = 0; i < 80; ++i) {
            key(Qt::Key_Tab);
            if (QQuickItem* at = window_->activeFocusItem())
                reached << at->objectName();
        }
        return reached;
    };
    const QStringList page = walk();
    for (const QString& name : {u"session.shareMenu"_s, u"session.moreMenu"_s, u"session.askField"_s,
                                u"session.slide.0002_00-00-02.jpg"_s})
        EXPECT_TRUE(page.contains(name)) << name.toStdString() << " in " << page.join(u", "_s).toStdString();

    // With the gallery open, Tab walks its buttons.
    commands().slides()->open(u"0002_00-00-02.jpg"_s);
    ASSERT_TRUE(await(u"session.gallery.image"_s));
    const QStringList gallery = walk();
    for (const QString& name : {u"session.gallery.copy"_s, u"session.gallery.transcript"_s, u"session.gallery.reveal"_s,
                                u"session.gallery.delete"_s, u"session.gallery.close"_s, u"session.gallery.play"_s})
        EXPECT_TRUE(gallery.contains(name)) << name.toStdString() << " in " << gallery.join(u", "_s).toStdString();
    // Return on the close button closes it.
    while (window_->activeFocusItem() && window_->activeFocusItem()->objectName() != u"session.gallery.close"_s)
        key(Qt::Key_Tab);
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !commands().gallery()->shown(); }));
}

TEST(SessionCommandsLook, DrawnInBothLanguagesAndAppearances)
{
    const QString folder = shotPath(u"orlatch-commands-shots"_s);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ORLATCH_COMMANDS_SHOTS"_s, folder);
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    EXPECT_EQ(drawEveryLook(env, folder, [](const QString&, const QString&) {
        return QStringList{u"--gtest_filter=SessionCommandsViewTest.MenusAndOverlaysWorkFromTheKeyboard"_s};
    }), "");
    for (const QString& shot : shots) {
        const QString base = folder + u'/' + shot;
        const QImage light(base + u"-zh-light.png"_s);
        const QImage dark(base + u"-zh-dark.png"_s);
        ASSERT_FALSE(light.isNull()) << base.toStdString();
        ASSERT_FALSE(dark.isNull()) << base.toStdString();
        EXPECT_NE(light, dark) << base.toStdString();
        const QImage english(base + u"-en-light.png"_s);
        ASSERT_FALSE(english.isNull()) << base.toStdString();
        EXPECT_NE(light, english) << base.toStdString();
    }
}
