/*
 * Drives a real MeetingCard window through its ask, recording and ending forms and checks what is
 * drawn and what a press does. The helpers look up QML items by object name in the card's current
 * panel, read their texts, list the visible buttons and send mouse clicks. Each test makes a card
 * of its own, and the lambdas given to it count their calls, which ties a press to the form it
 * belongs to. The later tests cover the close timers, the countdown on one panel, the placing on
 * the screen and the demonstration picture.
 */
#include "meetings/MeetingCard.h"

#include "base/Settings.h"
#include "core/AppPaths.h"
#include "meetings/CardPlace.h"
#include "support/CanaryViews.h"
#include "support/TempHome.h"
#include "ui/kit/QuickTip.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "support/Testing.h"

// Static QML plugins have to be imported by name, or the linker may drop them and the card's QML
// would not find its modules at run time.
Q_IMPORT_QML_PLUGIN(Orlatch_MeetingsPlugin)
Q_IMPORT_QML_PLUGIN(Orlatch_KitPlugin)

using namespace Qt::StringLiterals;

namespace {

// Gives null both when the card is hidden and when the form has no item of that name, so callers
// check the result before use.
QQuickItem* item(const MeetingCard& card, const char* name)
{
    return card.panel() ? card.panel()->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
}

// A missing item reads as "(missing)" and not as an empty text, so a failed comparison tells the
// two apart.
QString text(const MeetingCard& card, const char* name)
{
    const QQuickItem* i = item(card, name);
    return i ? i->property("text").toString() : u"(missing)"_s;
}

// The ASSERTs return from this helper only; the calling test goes on, and its own checks then fail
// too.
void click(const MeetingCard& card, const char* name)
{
    QQuickItem* button = item(card, name);
    ASSERT_TRUE(button) << name;
    ASSERT_TRUE(button->isVisible()) << name;
    // The event goes to the window, so the button's middle is mapped from its own coordinates to
    // the scene. A press in a corner could miss a rounded button.
    QQuickWindow* window = card.panel();
    QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
}

// The names come out in the order of this list, not in their order on the screen, so the expected
// lists below have to follow it.
QStringList visibleButtons(const MeetingCard& card)
{
    QStringList out;
    for (const char* name : {"meetingCard.decline", "meetingCard.record", "meetingCard.discard", "meetingCard.ok",
                             "meetingCard.keep"}) {
        // "meetingCard." has 12 characters, so "meetingCard.keep" becomes "keep".
        if (const QQuickItem* i = item(card, name); i && i->isVisible())
            out << QString::fromLatin1(name).mid(12);
    }
    return out;
}

}  // namespace

TEST(MeetingCardTest, EachFormShowsItsTextsAndButtons)
{
    MeetingCard card;
    struct Case {
        const char* name;
        std::function<void()> show;
        QString title, subtitle;
        QStringList buttons;
    };
    // All the lambdas show their form on the same card, one after another with no hide() between,
    // so the loop also covers one form taking the place of the last. The characters U+2068 and
    // U+2069 isolate the app's name, so that its writing direction cannot disturb the words around
    // it.
    const Case cases[] = {
        {"ask", [&] { card.showAsk(u"Zoom"_s, std::nullopt, [] {}, [] {}); }, u"\u2068Zoom\u2069 会议开始了"_s,
         u"录下这个会议的声音和你的麦克风。"_s, {u"decline"_s, u"record"_s}},
        {"recording, screen on", [&] { card.showRecording(u"Google Meet"_s, true, std::nullopt, [] {}); },
         u"正在录 \u2068Google Meet\u2069 会议"_s, u"自动开始的录制只录声音，不录屏幕。"_s, {u"discard"_s, u"ok"_s}},
        {"recording, screen off", [&] { card.showRecording(u"Zoom"_s, false, std::nullopt, [] {}); },
         u"正在录 \u2068Zoom\u2069 会议"_s, u"录下会议的声音和你的麦克风。"_s, {u"discard"_s, u"ok"_s}},
        {"ending", [&] { card.showEnding(u"Zoom"_s, 15, [] {}); }, u"会议好像结束了"_s, u"15 秒后停止录制。"_s,
         {u"keep"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        ASSERT_TRUE(card.panel());
        EXPECT_EQ(card.panel()->objectName(), u"meetingCard"_s);
        EXPECT_TRUE(card.panel()->isVisible());
        EXPECT_EQ(card.panel()->width(), 420);
        const Qt::WindowFlags flags = card.panel()->flags();
        // The card floats over the meeting without taking the keyboard focus from it.
        EXPECT_TRUE(flags.testFlags(Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus));
        EXPECT_EQ(text(card, "meetingCard.title"), c.title);
        EXPECT_EQ(text(card, "meetingCard.subtitle"), c.subtitle);
        EXPECT_EQ(visibleButtons(card), c.buttons);
    }
    card.hide();
    EXPECT_FALSE(card.panel());
    card.hide();  // safe when hidden
}

// The meeting's app as the desktop names it, a canary: the card draws it as written,
// kept apart from the words around it.
TEST(MeetingCardTest, AnAppNamedWithACanaryIsDrawnAsWritten)
{
    MeetingCard card;
    for (const QString& app : canaries::all) {
        SCOPED_TRACE(app.toStdString());
        card.showAsk(app, std::nullopt, [] {}, [] {});
        ASSERT_TRUE(card.panel());
        EXPECT_TRUE(canaries::shows(*card.panel(), app + u" 会议开始了"_s));
        EXPECT_TRUE(canaries::markupRead(*card.panel()).isEmpty()) << canaries::markupRead(*card.panel()).join(u'\n').toStdString();
    }
    card.hide();
}

TEST(MeetingCardTest, APressHidesTheCardThenRunsItsAction)
{
    MeetingCard card;
    int recorded = 0, declined = 0;
    bool hiddenFirst = false;
    // The action itself looks at panel(), so hiddenFirst is true only if the card was already gone
    // when the action ran.
    card.showAsk(u"Zoom"_s, std::nullopt, [&] { ++recorded; hiddenFirst = card.panel() == nullptr; }, [&] { ++declined; });
    click(card, "meetingCard.record");
    EXPECT_EQ(recorded, 1);
    EXPECT_TRUE(hiddenFirst);
    EXPECT_EQ(declined, 0);

    int discarded = 0;
    card.showRecording(u"Zoom"_s, false, std::nullopt, [&] { ++discarded; });
    const QQuickItem* discard = item(card, "meetingCard.discard");
    ASSERT_TRUE(discard);
    // With false as the second argument no tip is created by asking, so a null result means the
    // QML attached none to the button.
    const auto* tip = qobject_cast<QuickTip*>(qmlAttachedPropertiesObject<QuickTip>(discard, false));
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->text(), u"停止录制，这段录音移到回收站"_s);
    click(card, "meetingCard.ok");
    EXPECT_FALSE(card.panel()) << "好 only hides";
    EXPECT_EQ(discarded, 0);
    // The card was hidden by the press above, so the form is shown again to try its other button.
    card.showRecording(u"Zoom"_s, false, std::nullopt, [&] { ++discarded; });
    click(card, "meetingCard.discard");
    EXPECT_EQ(discarded, 1);
    EXPECT_FALSE(card.panel());
}

TEST(MeetingCardTest, APanelThatWasReplacedStillActsForItsOwnForm)
{
    MeetingCard card;
    int discarded = 0, declined = 0;
    card.showRecording(u"Zoom"_s, false, std::nullopt, [&] { ++discarded; });
    // The QPointer turns null when the form is deleted, which lets the test see whether the old
    // form outlives its replacement.
    QPointer<MeetingCardForm> shown = card.panel()->findChild<MeetingCardForm*>();
    ASSERT_TRUE(shown);
    // The press reaches the old panel's form after the card moved on to another meeting.
    card.showAsk(u"Google Meet"_s, std::nullopt, [] {}, [&] { ++declined; });
    QQuickWindow* ask = card.panel();
    ASSERT_TRUE(shown) << "the old panel goes on the next turn, not under a running press";
    // On the recording form secondary() is the discard press. It must reach that form's own action
    // and not the decline of the form now on the screen.
    shown->secondary();
    EXPECT_EQ(discarded, 1);
    EXPECT_EQ(declined, 0);
    EXPECT_EQ(card.panel(), ask) << "the newer form stays";
    // A second press on the same form does nothing, so a double click cannot discard twice.
    shown->secondary();
    EXPECT_EQ(discarded, 1) << "once";
}

TEST(MeetingCardTest, CloseTimes)
{
    MeetingCard card;
    card.showAsk(u"Zoom"_s, std::nullopt, [] {}, [] {});
    EXPECT_TRUE(card.isClosePending());
    EXPECT_EQ(card.closeInterval(), 30'000);
    card.showRecording(u"Zoom"_s, false, std::nullopt, [] {});
    EXPECT_EQ(card.closeInterval(), 12'000);
    card.showEnding(u"Zoom"_s, 15, [] {});
    // The ending form takes the place of a recording form here, whose 12 s close was still pending
    // and has to be cancelled by the change.
    EXPECT_FALSE(card.isClosePending()) << "the ask's close does not close the ending form";

    // Shortened so that the timers really fire within the test; the 30 s given to qWaitFor is only
    // the limit for a slow machine.
    card.askCloseMs = 50;
    card.recordingCloseMs = 50;
    card.showAsk(u"Zoom"_s, std::nullopt, [] {}, [] {});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !card.panel(); }, 30'000));
    card.showRecording(u"Zoom"_s, false, std::nullopt, [] {});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !card.panel(); }, 30'000));

    // A capturable card stays up: neither the ask nor the recording form starts its close timer.
    card.capturable = true;
    card.showAsk(u"Zoom"_s, std::nullopt, [] {}, [] {});
    EXPECT_FALSE(card.isClosePending());
    card.showRecording(u"Zoom"_s, false, std::nullopt, [] {});
    EXPECT_FALSE(card.isClosePending());
}

TEST(MeetingCardTest, TheEndingFormCountsDownOnOnePanel)
{
    MeetingCard card;
    card.showAsk(u"Zoom"_s, std::nullopt, [] {}, [] {});
    // Made after showAsk(), so the spy counts the ending form alone.
    QSignalSpy shown(&card, &MeetingCard::shown);
    int kept = 0;
    card.showEnding(u"Zoom"_s, 15, [&] { ++kept; });
    ASSERT_TRUE(card.isShowingEnding()) << "ending replaces ask";
    QQuickWindow* panel = card.panel();
    // Each call is one second of the countdown. It has to change the text in place: a new panel
    // would flicker and could vanish under a press. The empty lambda given here must not replace
    // the action of the first call.
    for (int left = 14; left >= 1; --left) {
        card.showEnding(u"Zoom"_s, left, [] {});
        EXPECT_EQ(card.panel(), panel);
        EXPECT_EQ(text(card, "meetingCard.subtitle"), u"%1 秒后停止录制。"_s.arg(left));
    }
    EXPECT_EQ(shown.count(), 1);
    click(card, "meetingCard.keep");
    EXPECT_EQ(kept, 1) << "the first form's action is kept";
    EXPECT_FALSE(card.isShowingEnding());
}

TEST(MeetingCardTest, PlacedByTheMeetingWindowOrAtTheTopRight)
{
    MeetingCard card;
    QList<QRect> frames;
    for (const QScreen* s : QGuiApplication::screens())
        frames << s->availableGeometry();
    ASSERT_FALSE(frames.isEmpty());
    // Measured from the first screen's free area, so the window lies on a known screen wherever
    // that screen sits on the desktop.
    const QRect window(frames[0].x() + 50, frames[0].y() + 40, 600, 400);
    card.showAsk(u"Zoom"_s, window, [] {}, [] {});
    const QSize size = card.panel()->size();
    EXPECT_EQ(card.panel()->position(), CardPlace::origin(window, size, frames));

    card.showRecording(u"Zoom"_s, false, std::nullopt, [] {});
    // With no meeting window the card goes to the screen under the pointer, or to the primary one
    // if the pointer is on none.
    const QScreen* under = QGuiApplication::screenAt(QCursor::pos());
    const QRect frame = (under ? under : QGuiApplication::primaryScreen())->availableGeometry();
    EXPECT_EQ(card.panel()->position(), CardPlace::corner(frame, card.panel()->size()));
}

TEST(MeetingCardTest, TheDemoPictureIsWrittenOnlyInsideTheAppsFolder)
{
    TempHome home;
    const QString root = AppPaths::defaultRoot();
    const QString outside = home.path(u"outside"_s);
    ASSERT_TRUE(QDir().mkpath(root) && QDir().mkpath(outside));
    // The link lies inside the app's folder but leads out of it, for the "link/card.png" case
    // below.
    ASSERT_TRUE(QFile::link(outside, root + u"/link"_s));

    MeetingCard card;
    card.capturable = true;
    // The relative path is taken from the app's folder, and showing the card is enough to have the
    // picture written, its "demo" folder included.
    Settings::standard().set(u"KestMeetingDemoPNG"_s, u"demo/card.png"_s);
    card.showAsk(u"Zoom"_s, std::nullopt, [] {}, [] {});
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(root + u"/demo/card.png"_s); }, 30'000));
    QImage written(root + u"/demo/card.png"_s);
    // The picture is in device pixels: at a ratio of 2 the 420 wide card gives 840.
    EXPECT_EQ(written.width(), int(420 * card.panel()->devicePixelRatio()));

    // where is the place the file would land if the path were followed, so a refused path is also
    // checked to have left nothing there. For "link/card.png" that is the link's target, not the
    // path as written.
    struct Case {
        QString path;
        bool written;
        QString where;
    };
    const Case cases[] = {
        {u"card.png"_s, true, root + u"/card.png"_s},
        {root + u"/shots/card.png"_s, true, root + u"/shots/card.png"_s},
        {outside + u"/card.png"_s, false, outside + u"/card.png"_s},
        {u"../escaped.png"_s, false, QFileInfo(root).absolutePath() + u"/escaped.png"_s},
        {u"link/card.png"_s, false, outside + u"/card.png"_s},
        {u"notes.txt"_s, false, root + u"/notes.txt"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(card.writePNG(c.path), c.written) << c.path.toStdString();
        EXPECT_EQ(QFile::exists(c.where), c.written) << c.where.toStdString();
    }
}
