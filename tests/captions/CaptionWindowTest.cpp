/*
 * Runs the real caption window, with its QML panel and the Apertium translator, against a scripted
 * recorder. A test changes the recorder or the preferences, CaptionWindow reacts to the signals,
 * and the result is read from the window's preferences, the translator's state, the CaptionView or
 * the drawn items. Translation and drawing happen through the event loop, so their results are
 * awaited with waitUntil, while values the window updates directly are checked at once. The frame
 * tests at the top need no window.
 */
#include "base/Settings.h"
#include "captions/CaptionView.h"
#include "captions/CaptionWindow.h"
#include "captions/TranslationLanguages.h"
#include "platform/translate/ApertiumTranslator.h"

#include "CaptionTesting.h"
#include "support/Await.h"
#include "support/CanaryViews.h"
#include "support/TempHome.h"
#include "support/Testing.h"

#include <QQuickItem>
#include <QTest>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML plugins must be named in the program, or the linker may drop them and the
// panel's QML would not find its modules.
Q_IMPORT_QML_PLUGIN(Orlatch_KitPlugin)
Q_IMPORT_QML_PLUGIN(Orlatch_CaptionsPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Kind = LiveCaptionTranslator::State::Kind;

namespace {

// The order of the members matters. The temporary home comes first so that the settings are opened
// inside it, and the window comes last because its initialiser uses the settings, the translator
// and the recorder. Destruction runs in reverse, so the window goes before the objects it refers
// to.
class CaptionWindowTest : public ::testing::Test {
protected:
    TempHome home;
    Settings& settings = Settings::standard();
    ApertiumTranslator apertium;
    ScriptedRecorder recorder;
    std::unique_ptr<CaptionWindow> window = makeWindow();

    std::unique_ptr<CaptionWindow> makeWindow()
    {
        auto w = std::make_unique<CaptionWindow>(settings, apertium);
        w->bind(recorder);
        return w;
    }
    // Returns a changed copy; the window keeps its own preferences until the copy is passed to
    // setPrefs.
    CaptionPrefs prefsWith(std::function<void(CaptionPrefs&)> change)
    {
        CaptionPrefs p = window->prefs();
        change(p);
        return p;
    }
    // Goes through the panel, so the window has to be opened before this is called.
    CaptionView* view() const { return window->panel()->findChild<CaptionView*>(); }
};

// Depth-first search through the visual tree, starting with the item itself. Items made by a QML
// delegate are reached through childItems even where they are not QObject children. Returns null
// when nothing has the name.
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

}  // namespace

TEST(CaptionWindowFrameTest, DefaultAndSavedFrames)
{
    const QRectF main(0, 25, 1512, 920);
    const QRectF d = CaptionWindow::defaultFrame(main);
    // The panel is centred, (1512 - 900) / 2 = 306, and its bottom edge is 60 above that of the
    // screen area. The area's own offset of 25 has to be carried into y.
    EXPECT_EQ(d, QRectF(306, 25 + 920 - 60 - 160, 900, 160));
    // On a narrow screen the width is 70 % of it, here 700. On the wider one above, 70 % would be
    // 1058, so the limit of 900 applies.
    EXPECT_EQ(CaptionWindow::defaultFrame(QRectF(0, 0, 1000, 800)), QRectF(150, 580, 700, 160));
    EXPECT_EQ(CaptionWindow::defaultFrame(std::nullopt).width(), 900);

    struct Case {
        std::optional<std::vector<double>> saved;
        bool kept;
    };
    const std::vector<Case> cases = {{std::vector<double>{100, 100, 400, 120}, true},
                                     {std::vector<double>{100, 100, 200, 100}, false},       // too narrow
                                     {std::vector<double>{5000, 5000, 400, 120}, false},     // off every screen
                                     {std::vector<double>{1450, 100, 400, 120}, false},      // 62 wide on screen
                                     {std::vector<double>{1400, 900, 400, 120}, true},       // 112 × 45 on it
                                     {std::vector<double>{100, 100, 400}, false},            // not four numbers
                                     {std::nullopt, false}};
    for (const Case& c : cases) {
        const QRectF f = CaptionWindow::openingFrame(c.saved, {main});
        // A rejected frame gives exactly the default, and no saved frame in the table equals it,
        // so differing from d means that the saved one was kept.
        EXPECT_EQ(f != d, c.kept) << (c.saved ? c.saved->size() : 0);
    }
    // With no screen to place it on, even a well-formed saved frame is given up.
    EXPECT_EQ(CaptionWindow::openingFrame(std::vector<double>{100, 100, 400, 120}, {}),
              CaptionWindow::defaultFrame(std::nullopt));
}

TEST_F(CaptionWindowTest, OpensWithTheRecorderAndRemembersTheUser)
{
    window->open();
    // Opening an open window changes nothing: the log below has a single entry.
    window->open();
    ASSERT_TRUE(window->isOpen());
    EXPECT_EQ(appLogText().count(u"caption window opened (both)"_s), 1);
    EXPECT_EQ(window->panel()->title(), CaptionWindow::panelTitle);
    EXPECT_EQ(window->panel()->objectName(), CaptionWindow::panelName);
    EXPECT_TRUE(window->panel()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->panel()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // Opening by hand also turns on opening with each recording, which the next steps rely on.
    EXPECT_TRUE(window->prefs().openWhileRecording);

    recorder.begin(u"en-US"_s);
    recorder.stopRecording();  // the recording's end closes it but keeps it on
    EXPECT_FALSE(window->isOpen());
    EXPECT_TRUE(window->prefs().openWhileRecording);
    recorder.begin(u"en-US"_s, false);  // no live text: stays closed
    EXPECT_FALSE(window->isOpen());
    recorder.stopRecording();
    recorder.begin(u"en-US"_s);
    // Nobody called open() here: the start of a recording with live text brought the window back.
    EXPECT_TRUE(window->isOpen());

    window->toggle();  // the user closes it
    EXPECT_FALSE(window->prefs().openWhileRecording);
    recorder.stopRecording();
    recorder.begin(u"en-US"_s);
    EXPECT_FALSE(window->isOpen());

    // The preferences outlive the window object.
    window->setPrefs(prefsWith([](CaptionPrefs& p) { p.fontSize = 30; p.mode = TranscriptLanguage::translated; }));
    // The second window reads the same settings while the first still exists, so the change must
    // have been stored by setPrefs and not only when a window is destroyed.
    const auto again = makeWindow();
    EXPECT_EQ(again->prefs(), window->prefs());
}

TEST_F(CaptionWindowTest, FollowsALiveEnglishRecordingInSpanish)
{
    // The target is chosen before the recording starts, so the translator prepares English to
    // Spanish from the outset.
    window->setTarget(u"es"_s);
    recorder.begin(u"en-US"_s);
    window->open();
    ASSERT_TRUE(waitUntil([&] { return window->translator().state().kind == Kind::ready; }));
    CaptionView* v = view();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->placeholder(), u"等对方开口…"_s);

    // As in a real recording, each sentence is heard as volatile text before it arrives as a final
    // segment. The scripted recorder keeps the volatile text until it is set again.
    recorder.setVolatile(u"Good morn"_s);
    recorder.addSegment(u"Good morning."_s);
    recorder.setVolatile(u"The cat"_s);
    recorder.addSegment(u"The cat is on the table."_s);
    ASSERT_TRUE(waitUntil([&] { return window->translator().translations().size() == 2; }));
    recorder.setVolatile(u"Thank you"_s);

    const auto looks = v->looks();
    ASSERT_EQ(looks.size(), 3u);
    EXPECT_EQ(looks[0].line.translation, u"Buenos días."_s);
    EXPECT_TRUE(looks[0].showsOriginal && looks[0].showsTranslation);
    // When both languages show, the original is the smaller one: 0.78 of the font size of 24,
    // which is 18.72.
    EXPECT_DOUBLE_EQ(looks[0].originalSize, 24 * 0.78);
    EXPECT_DOUBLE_EQ(looks[0].originalOpacity, 0.78);
    EXPECT_TRUE(looks[2].line.live);
    EXPECT_FALSE(looks[2].line.translation);  // the volatile text is never translated
    EXPECT_DOUBLE_EQ(looks[2].originalOpacity, 0.6);

    // Three new finals: only the newest three are translated, older ones leave the screen.
    for (const QString& s : {u"Hello."_s, u"Where is the station?"_s, u"I like the music."_s})
        recorder.addSegment(s);
    // The segments now have the indexes 0 to 4, so 4 is the newest and the newest three are 2 to
    // 4.
    ASSERT_TRUE(waitUntil([&] { return window->translator().translations().contains(4); }));
    // An index must not count as translated and as in progress at the same time.
    EXPECT_FALSE(window->translator().translations().contains(1) && window->translator().busy().contains(1));

    window->setMode(TranscriptLanguage::translated);
    for (const auto& look : v->looks()) {
        // Only lines that have a translation are expected to hide the original; the live line has
        // none.
        if (look.line.translation) {
            EXPECT_FALSE(look.showsOriginal);
        }
    }

    // The panel's QML draws what the view model says.
    QQuickItem* root = window->panel()->contentItem();
    // The items are named after the line ids: 4 is the newest final segment and -1 the live text.
    ASSERT_TRUE(findItem(root, u"caption.line.4"_s));
    ASSERT_TRUE(findItem(root, u"caption.line.-1"_s));
    EXPECT_FALSE(findItem(root, u"caption.placeholder"_s)->isVisible());
}

// What the recogniser hears is drawn as heard: canaries in the captions, final and
// still being spoken, show their characters.
TEST_F(CaptionWindowTest, CanariesInTheCaptionsAreDrawnAsWritten)
{
    recorder.begin(u"zh-CN"_s);
    window->open();
    ASSERT_TRUE(window->panel());
    recorder.addSegment(canaries::markup);
    recorder.addSegment(canaries::templateSyntax);
    recorder.setVolatile(canaries::remoteImage);
    QQuickWindow& panel = *window->panel();
    // The QML scene catches up after the signals, so each text gets its own wait.
    for (const QString& c : {canaries::markup, canaries::templateSyntax, canaries::remoteImage})
        EXPECT_TRUE(waitUntil([&] { return canaries::shows(panel, c); })) << c.toStdString();
    EXPECT_TRUE(canaries::markupRead(panel).isEmpty()) << canaries::markupRead(panel).join(u'\n').toStdString();
}

TEST_F(CaptionWindowTest, ModeAndTargetChangesPrepareTheTranslator)
{
    window->setPrefs(prefsWith([](CaptionPrefs& p) { p.mode = TranscriptLanguage::original; }));
    recorder.begin(u"en-US"_s);
    window->open();
    EXPECT_EQ(window->translator().state().kind, Kind::idle);  // original: nothing prepared
    window->setMode(TranscriptLanguage::both);
    // Leaving the original mode is enough to start preparation; neither the target nor the
    // recording has changed.
    ASSERT_TRUE(waitUntil([&] { return window->translator().state().kind != Kind::idle; }));
    EXPECT_TRUE(window->translator().pair());

    window->setTarget(u"en-GB"_s);  // the source's own language: the default target instead
    EXPECT_NE(window->targetLanguage(), u"en-GB"_s);
    // Languages are compared without their region, so British English counts as the language of an
    // en-US recording.
    EXPECT_FALSE(TranslationLanguages::sameLanguage(*window->targetLanguage(), u"en"_s));

    window->setTarget(u"ca"_s);
    // A pair that could be installed gives a note with a button; an unsupported pair, tested
    // further down, gives one without.
    ASSERT_TRUE(waitUntil([&] { return window->translator().state().kind == Kind::needsDownload; }));
    ASSERT_TRUE(view()->statusNote());
    EXPECT_TRUE(view()->statusNote()->hasButton);
    EXPECT_TRUE(view()->statusNote()->text.contains(u"→"_s));
    // With only the original shown, the missing translation no longer matters and the note goes.
    window->setMode(TranscriptLanguage::original);
    EXPECT_FALSE(view()->statusNote());
}

TEST_F(CaptionWindowTest, CornerResizeAndFrameMemory)
{
    window->setPrefs(prefsWith([](CaptionPrefs& p) { p.frame = std::vector<double>{100, 100, 400, 120}; }));
    window->open();
    ASSERT_EQ(window->panel()->geometry(), QRect(100, 100, 400, 120));
    // The first call only marks where the drag starts, and later points are measured from it:
    // (550, 250) is 50 right and 30 down, so 400 × 120 becomes 450 × 150.
    window->resizeTo({500, 220}, false);
    window->resizeTo({550, 250}, false);
    EXPECT_EQ(window->panel()->geometry(), QRect(100, 100, 450, 150));
    window->resizeTo({550, 120}, false);  // up by 100 from the start
    // 120 - 100 would leave a height of 20, so the minimum of 90 applies.
    EXPECT_EQ(window->panel()->geometry().height(), 90);
    // The closing call ends the drag and saves the frame; its point is ignored, or the panel would
    // shrink to its minimum.
    window->resizeTo({0, 0}, true);
    EXPECT_EQ(window->prefs().frame, (std::vector<double>{100, 100, 450, 90}));

    // Moves save once, 0.4 s after the last; a close before that saves nothing.
    for (int x : {120, 140, 160})
        window->panel()->setPosition(x, 100);
    // The event loop has not run since the moves, so the saved frame is still the old one.
    EXPECT_EQ(window->prefs().frame->at(0), 100);
    ASSERT_TRUE(waitUntil([&] { return window->prefs().frame->at(0) == 160; }, 2s));
    window->panel()->setPosition(300, 100);
    window->close(false);
    // The condition is never true: this only keeps the event loop running past the 0.4 s in which
    // a pending save would fire, so the result is not checked.
    waitUntil([] { return false; }, 600ms);
    EXPECT_EQ(window->prefs().frame->at(0), 160);
}

TEST_F(CaptionWindowTest, PlaceholderStatusAndMenu)
{
    window->open();
    EXPECT_EQ(view()->placeholder(), u"开始录制后，这里显示正在讲的话"_s);
    EXPECT_EQ(view()->targetLabel(), u"翻译成"_s);
    // The offered targets are those the translator has (here Apertium's), the source's own left out.
    EXPECT_TRUE(view()->targets().contains(u"en"_s) && view()->targets().contains(u"es"_s));
    EXPECT_FALSE(view()->targets().contains(u"ja"_s));
    EXPECT_FALSE(view()->menuTargets().contains(u"en"_s));  // no recording: the source counts as English
    recorder.begin(u"zh-CN"_s);
    recorder.setPaused(true);
    // A pause takes precedence over the waiting text, although the recording is still in progress.
    EXPECT_EQ(view()->placeholder(), u"已暂停"_s);
    recorder.setPaused(false);
    EXPECT_EQ(view()->placeholder(), u"等对方开口…"_s);
    // The source is now Chinese, so English has become a possible target.
    EXPECT_TRUE(view()->menuTargets().contains(u"en"_s));

    window->setTarget(u"zh-Hans"_s);  // the recording's own language
    // The fallback target may still be being checked; the test waits for that to end before it
    // goes on.
    ASSERT_TRUE(waitUntil([&] { return window->translator().state().kind != Kind::checking; }));
    EXPECT_EQ(window->targetLanguage(), TranslationLanguages::defaultTarget(u"zh-Hans"_s, TranslationLanguages::preferredLanguage()));

    window->setTarget(u"ja"_s);  // a pair neither backend has
    ASSERT_TRUE(waitUntil([&] { return window->translator().state().kind == Kind::unsupported; }));
    recorder.stopRecording();
    // A new recording changes the source to English, which the note below names. The window closed
    // with the previous recording and reopens with this one, so the open() that follows finds it
    // open.
    recorder.begin(u"en-US"_s);
    window->open();
    window->setTarget(u"ja"_s);
    ASSERT_TRUE(waitUntil([&] { return window->translator().state().kind == Kind::unsupported; }));
    ASSERT_TRUE(view()->statusNote());
    EXPECT_EQ(view()->statusNote()->text, u"这台电脑上的翻译暂不支持从「英语」翻成「日语」，只显示原文"_s);
    EXPECT_FALSE(view()->statusNote()->hasButton);

    window->setTarget(u"es"_s);
    for (const QVariant& item : view()->targetItems()) {
        const QVariantMap m = item.toMap();
        // Comparing the two conditions catches both a missing tick on the current target and a
        // tick on another one.
        EXPECT_EQ(m.value(u"label"_s).toString().startsWith(u"✓ "_s), m.value(u"id"_s) == u"es"_s);
    }

    // Steps from the control bar.
    window->setPrefs(prefsWith([](CaptionPrefs& p) { p.fontSize = 48; p.opacity = 0.55; }));
    // The size is already at its maximum and stays at 48, while the opacity takes a full step from
    // 0.55 to 0.65.
    view()->largerText();
    view()->darkerBackdrop();
    EXPECT_EQ(window->prefs().fontSize, 48);
    EXPECT_EQ(window->prefs().opacity, 0.65);

    view()->closeByUser();
    EXPECT_FALSE(window->isOpen());
    // Closing from the panel counts as the user's choice and turns automatic opening off, unlike
    // the close at the end of a recording.
    EXPECT_FALSE(window->prefs().openWhileRecording);
}

TEST_F(CaptionWindowTest, TheDemonstrationShowsEnglishLinesWithoutChangingTheAutoOpen)
{
    window->showDemo();
    ASSERT_TRUE(window->isOpen());
    // open() would have set this; the demonstration must leave the user's choice alone.
    EXPECT_FALSE(window->prefs().openWhileRecording);
    EXPECT_EQ(window->sourceLanguage(), u"en"_s);
    EXPECT_EQ(window->segments().size(), 2u);
    // The live line comes last, after the two finished segments.
    EXPECT_EQ(view()->captionLines().back().original, u"And once we moved the permission step to the end"_s);
    // The recorder is idle here, yet the placeholder reads as if a recording were running.
    EXPECT_EQ(view()->placeholder(), u"等对方开口…"_s);
}

TEST_F(CaptionWindowTest, TheControlBarShowsOnHoverAndItsButtonsAct)
{
    window->open();
    QQuickWindow& panel = *window->panel();
    QQuickItem* controls = findItem(panel.contentItem(), u"caption.controls"_s);
    ASSERT_TRUE(controls);
    EXPECT_FALSE(view()->showsControls());
    window->hover().enter();
    // The bar counts as shown only at full opacity, so the clicks below do not start while it is
    // still appearing.
    ASSERT_TRUE(waitUntil([&] { return controls->isVisible() && controls->opacity() == 1; }, 2s));

    // Sends a real click to the centre of the named item, in scene coordinates. A failed ASSERT
    // leaves only this lambda: the test goes on and the checks after the call fail as well.
    auto click = [&](const QString& name) {
        QQuickItem* item = findItem(panel.contentItem(), name);
        ASSERT_TRUE(item) << name.toStdString();
        QTest::mouseClick(&panel, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    click(u"caption.larger"_s);
    // One step is 2: from the default of 24 to 26.
    EXPECT_EQ(window->prefs().fontSize, 26);
    click(u"caption.lighter"_s);
    EXPECT_EQ(window->prefs().opacity, 0.45);
    click(u"caption.mode.original"_s);
    EXPECT_EQ(window->prefs().mode, TranscriptLanguage::original);
    EXPECT_FALSE(findItem(panel.contentItem(), u"caption.target"_s)->isVisible());  // no menu in original
    click(u"caption.mode.both"_s);
    EXPECT_TRUE(findItem(panel.contentItem(), u"caption.target"_s)->isVisible());
    click(u"caption.close"_s);
    EXPECT_FALSE(window->isOpen());
    // Closing resets the hover at once, without the leave delay, so the controls are not already
    // showing at the next opening.
    EXPECT_FALSE(window->hover().inside());
}
