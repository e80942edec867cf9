// The live recording view's model and live ask over a recorder on a private
// PulseAudio daemon, and the levels that are not a number.

#include "LiveFixture.h"

#include "library/SessionStore.h"
#include "services/RecordingPrefs.h"
#include "ui/kit/KeyboardWalk.h"
#include "ui/kit/KitQml.h"
#include "ui/main/MenuBarPanelModel.h"
#include "ui/record/live/LiveAskModel.h"
#include "ui/record/live/LiveRecordingModel.h"
#include "ui/record/live/LiveTranscriptModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QQuickWindow>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString spoken = u"The meeting starts at nine. We talk about the budget and the new office."_s;

}  // namespace

TEST_F(LiveTest, NotesGoOntoTheFreshMarkOrANewOneAndANoteTypedWhilePausedIsKept)
{
    ASSERT_TRUE(begin(RecordingKind::inPerson, true, u"zh-CN"_s));
    AppModel& m = makeModel();
    LiveRecordingModel live(m, *recorder, nullptr);
    ASSERT_TRUE(elapsedReaches(1));
    EXPECT_EQ(live.statusText(), u"现场会议录制中"_s);
    EXPECT_TRUE(live.canMark());

    // Blanks do nothing and stay.
    live.setNote(u"  \n "_s);
    live.submitNote();
    EXPECT_EQ(live.note(), u"  \n "_s);
    EXPECT_TRUE(recorder->marks().empty());

    // The mark button, then a note: one mark, with the note and the kind; the field starts over.
    int focusAsked = 0;
    QObject::connect(&live, &LiveRecordingModel::focusNote, [&] { ++focusAsked; });
    live.mark();
    EXPECT_EQ(focusAsked, 1);
    ASSERT_EQ(recorder->marks().size(), 1u);
    live.setNoteKind(int(MarkKind::quote));
    EXPECT_EQ(live.noteKindLabel(), u"金句"_s);
    live.setNote(u" 金句一 "_s);
    live.submitNote();
    ASSERT_EQ(recorder->marks().size(), 1u);
    EXPECT_EQ(recorder->marks()[0].note, u"金句一"_s);
    EXPECT_EQ(recorder->marks()[0].kind, MarkKind::quote);
    EXPECT_TRUE(live.note().isEmpty());
    EXPECT_EQ(live.noteKind(), MarkKind::key);
    EXPECT_EQ(live.noteKindSymbol(), u"star"_s);

    // That mark has its note now: the next note is a mark of its own, kind key stored as none.
    live.setNote(u"第二条"_s);
    live.submitNote();
    ASSERT_EQ(recorder->marks().size(), 2u);
    EXPECT_EQ(recorder->marks()[1].note, u"第二条"_s);
    EXPECT_EQ(recorder->marks()[1].kind, std::nullopt);
    EXPECT_EQ(live.notePlaceholder(), u"已标记 2 处 · 再记一句，回车保存"_s);

    // Paused: no mark can be set, and the note waits in the field for after the pause.
    live.togglePause();
    ASSERT_TRUE(recorder->paused());
    EXPECT_FALSE(live.canMark());
    EXPECT_EQ(live.pauseTitle(), u"继续"_s);
    EXPECT_EQ(live.statusText(), u"已暂停：这段时间不录，点「继续」接着录"_s);
    live.mark();  // no mark, but the field still gets the keyboard
    EXPECT_EQ(focusAsked, 2);
    live.setNote(u"暂停时记的"_s);
    live.submitNote();
    EXPECT_EQ(recorder->marks().size(), 2u);
    EXPECT_EQ(live.note(), u"暂停时记的"_s);
    live.togglePause();
    ASSERT_FALSE(recorder->paused());
    live.submitNote();
    ASSERT_EQ(recorder->marks().size(), 3u);
    EXPECT_EQ(recorder->marks()[2].note, u"暂停时记的"_s);
    EXPECT_TRUE(live.note().isEmpty());

    // Return stops only while neither the note field nor the ask popover has it.
    EXPECT_TRUE(live.returnStops());
    live.setNoteFocused(true);
    EXPECT_FALSE(live.returnStops());
    live.setNoteFocused(false);
    live.openAsk();
    EXPECT_FALSE(live.returnStops());
    live.closeAsk();
    live.stop();
    EXPECT_TRUE(waitFor([&] { return finished.size() == 1; }));
}

TEST_F(LiveTest, TheSafetyLineNamesWhatIsOnAndTheControlsFollowThePhase)
{
    ASSERT_TRUE(begin(RecordingKind::online, false, u"zh-CN"_s));
    AppModel& m = makeModel();
    LiveRecordingModel live(m, *recorder, nullptr);
    ASSERT_TRUE(waitFor([&] { return recorder->diskFree().has_value(); }));
    const QString disk = u" · 磁盘剩余 "_s;
    const struct {
        qint64 autoStop;
        QString ends;
    } cases[] = {{15, u" · 没声音 15 分钟自动停止"_s}, {0, QString()}};
    for (const auto& c : cases) {
        RecordingPrefs::setAutoStopMinutes(c.autoStop);
        const QString line = live.safetyLine();
        EXPECT_TRUE(line.startsWith(u"边录边保存"_s + disk)) << line.toStdString();
        EXPECT_EQ(line.endsWith(c.ends), true) << line.toStdString();
        EXPECT_EQ(line.contains(u"自动停止"_s), !c.ends.isEmpty());
        EXPECT_FALSE(line.contains(u"幻灯片"_s));  // no screen recorded
    }
    EXPECT_TRUE(live.canStop());
    EXPECT_TRUE(live.canAsk());
    EXPECT_FALSE(live.canCaption());  // no caption window here, and no live text in Chinese
    EXPECT_EQ(live.transcript().emptyText(), u"这次只录声音，没有实时文字。"_s);
    live.stop();
    EXPECT_TRUE(waitFor([&] { return live.phase() == u"finishing"_s || live.phase() == u"idle"_s; }));
    EXPECT_FALSE(live.canStop());
    EXPECT_FALSE(live.canMark());
    EXPECT_TRUE(waitFor([&] { return finished.size() == 1; }));
}

// A level that is not a number drew a bar of no defined size; it is silence.
TEST(LiveLevels, LevelsThatAreNotANumberDrawAsSilence)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double level, drawn, bar;
    } cases[] = {{nan, 0, 3}, {-1, 0, 3}, {0.01, 0.01, 3.08}, {0.25, 0.25, 15.4}, {0.52, 0.52, 22}};
    for (const auto& c : cases) {
        EXPECT_EQ(LiveRecordingModel::drawnLevel(c.level), c.drawn) << c.level;
        EXPECT_NEAR(MenuBarPanelModel::barHeight(c.level), c.bar, 1e-9) << c.level;
    }
}

TEST_F(LiveTest, AnAnswerShowsOnlyOnceItsQuestionWasStoredAndAFailureShowsItsError)
{
    const Speech talk = speech(u"talk"_s, spoken);
    ASSERT_TRUE(begin(RecordingKind::online, true, u"en-US"_s));
    AppModel& m = makeModel();
    int status = 200;
    connectModel([&](const ModelExchange&) {
        ModelAnswer a = ModelAnswer::of(status == 200 ? u"They talk about the **budget** [00:00:02]."_s : u"overloaded"_s);
        a.status = status;
        return a;
    });
    LiveRecordingModel live(m, *recorder, nullptr);
    live.openAsk();
    ASSERT_TRUE(live.ask());
    LiveAskModel& ask = *live.ask();

    // Nothing said yet: the model's error, no answer.
    ask.send(u"  What was said?  "_s);
    EXPECT_TRUE(waitFor([&] { return !ask.answering(); }));
    EXPECT_EQ(ask.error(), u"转写稿是空的，没有可以回答的内容。"_s);
    EXPECT_FALSE(ask.showsAnswer());

    ASSERT_TRUE(played(play(talk, u"mic_feed"_s)));
    ASSERT_TRUE(waitFor([&] { return !recorder->segments().empty(); }, 60'000));

    // A quick question: its label above the answer, its whole text, with the time recorded by now, stored.
    EXPECT_EQ(LiveAskModel::quickLabels(), (QStringList{u"刚才 5 分钟"_s, u"到现在的要点"_s, u"提到的工具和网站"_s}));
    ask.sendQuick(0);
    EXPECT_TRUE(ask.answering());
    EXPECT_FALSE(ask.canSend());
    EXPECT_TRUE(waitFor([&] { return !ask.answering(); }));
    EXPECT_TRUE(ask.error().isEmpty());
    ASSERT_TRUE(ask.showsAnswer());
    EXPECT_EQ(ask.answer(), u"They talk about the **budget** [00:00:02]."_s);
    EXPECT_EQ(ask.askedLine(), u"问：刚才 5 分钟"_s);
    const auto history = store->askHistory(recorder->current()->id);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(history[0].question.startsWith(u"现在录到 00:00:"_s));
    // Other recordings' streamed tokens, and the view reading the answer again, read no file.
    const int reads = ask.reads();
    for (const QString& token : {u"a"_s, u"ab"_s, u"abc"_s}) {
        m.setAskJob(u"other"_s, SummaryJob{u"…"_s, token});
        EXPECT_EQ(ask.answer(), u"They talk about the **budget** [00:00:02]."_s);
        EXPECT_TRUE(ask.showsAnswer());
    }
    m.setAskJob(u"other"_s, std::nullopt);
    EXPECT_EQ(ask.reads(), reads);

    // A failed question shows its error, not the answer before it.
    status = 500;
    ask.setQuestion(u"And the office?"_s);
    ask.sendQuestion();
    EXPECT_TRUE(ask.question().isEmpty());
    EXPECT_TRUE(waitFor([&] { return !ask.answering(); }));
    EXPECT_FALSE(ask.error().isEmpty());
    EXPECT_FALSE(ask.showsAnswer());
    EXPECT_TRUE(ask.askedLine().isEmpty());
    live.stop();
    EXPECT_TRUE(waitFor([&] { return finished.size() == 1; }));
}

TEST(LiveAskQuestions, TheQuickQuestionsCarryTheRecordingTime)
{
    const struct {
        double elapsed;
        QString first;
    } cases[] = {
        {42, u"现在录到 00:00:42。只看 [00:00:00] 之后的内容：刚才这几分钟讲了什么？分几点说，带时间。"_s},
        {3725.6, u"现在录到 01:02:05。只看 [00:57:05] 之后的内容：刚才这几分钟讲了什么？分几点说，带时间。"_s},
    };
    for (const auto& c : cases) {
        const QVariantList quick = LiveAskModel::quickQuestions(c.elapsed);
        ASSERT_EQ(quick.size(), 3);
        EXPECT_EQ(quick[0].toMap()[u"question"_s].toString(), c.first);
        EXPECT_EQ(quick[1].toMap()[u"label"_s].toString(), u"到现在的要点"_s);
    }
}

TEST(LivePreview, ThePreviewWidthFollowsTheSourcesShape)
{
    const struct {
        QSize image;
        double width;
    } cases[] = {{{800, 600}, 128}, {{3200, 900}, 230.4}, {{300, 800}, 48}, {{}, 96.0 * 16 / 9}, {{10, 0}, 96.0 * 16 / 9}};
    for (const auto& c : cases)
        EXPECT_NEAR(LiveRecordingModel::previewWidth(c.image), c.width, 1e-9) << c.image.width() << "x" << c.image.height();
}

// The view's keys: Return in the note field keeps the note on a mark, Return
// elsewhere stops; the kind menu sets the next note's kind.
TEST_F(LiveTest, ReturnSubmitsTheNoteInItsFieldAndStopsElsewhere)
{
    ASSERT_TRUE(begin(RecordingKind::inPerson, true, u"zh-CN"_s));
    AppModel& m = makeModel();
    LiveRecordingModel live(m, *recorder, nullptr);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Orlatch.Record.Live\n"
                      "Window { id: w; width: 1000; height: 640; visible: true; required property var liveModel\n"
                      "  LiveRecording { anchors.fill: parent; model: w.liveModel } }",
                      QUrl(u"qrc:/live.qml"_s));
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{u"liveModel"_s, QVariant::fromValue(&live)}}));
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 30'000));
    ASSERT_TRUE(elapsedReaches(1));

    // While it records a talk, the window's motions (the dot's pulse, the level, the clock) draw
    // about ten frames a second between them, not the screen's sixty: counted over a stretch.
    {
        QQuickItem* dot = findItem(*window, u"liveRecording.dot"_s);
        QQuickItem* bar = findItem(*window, u"levelMeter.bar"_s);
        ASSERT_TRUE(dot && bar);
        const Speech talk = speech(u"talk"_s, spoken);
        QProcess* player = play(talk, u"mic_feed"_s);
        ASSERT_TRUE(waitFor([&] { return live.level() > 0.05; }));
        int frames = 0;
        QSet<double> opacities, widths;
        const QMetaObject::Connection counting = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            ++frames;
            opacities.insert(dot->opacity());
            widths.insert(bar->width());
        });
        QElapsedTimer stretch;
        stretch.start();
        waitFor([&] { return stretch.elapsed() >= 3000; }, 40'000);
        QObject::disconnect(counting);
        const double seconds = stretch.elapsed() / 1000.0;
        EXPECT_GE(opacities.size(), 4) << "the dot pulses";
        EXPECT_GE(widths.size(), 3) << "the level moves";
        EXPECT_LE(frames / seconds, 12.0) << frames << " frames in " << seconds << " s";
        player->kill();
        played(player);
    }

    // The kind menu, then a note typed into the field: Return makes a mark with both.
    QQuickItem* kind = findItem(*window, u"liveRecording.kind"_s);
    ASSERT_TRUE(kind);
    QTest::mouseClick(window, Qt::LeftButton, {}, kind->mapToScene(QPointF(kind->width() / 2, kind->height() / 2)).toPoint());
    QQuickItem* quote = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // A menu's items live in the window's overlay, beside the content.
        QQuickItem* root = window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
        quote = findItem(root, u"liveRecording.kind.1"_s);
        return quote && quote->isVisible() && quote->width() > 0;
    }, 30'000));
    QTest::mouseClick(window, Qt::LeftButton, {}, quote->mapToScene(QPointF(quote->width() / 2, quote->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.noteKind() == MarkKind::quote; }, 30'000));
    QQuickItem* field = findItem(*window, u"liveRecording.note"_s);
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.noteFocused(); }, 30'000));
    for (const char c : QByteArray("keep"))
        QTest::keyClick(window, c);
    EXPECT_EQ(live.note(), u"keep"_s);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_EQ(recorder->marks().size(), 1u);
    EXPECT_EQ(recorder->marks()[0].note, u"keep"_s);
    EXPECT_EQ(recorder->marks()[0].kind, MarkKind::quote);
    EXPECT_EQ(recorder->phase(), Recorder::Phase::recording);

    // The ask popover takes the keyboard as it opens: what is typed goes into its
    // question, Return there asks and does not stop; Escape closes it.
    QQuickItem* askButton = findItem(*window, u"liveRecording.ask"_s);
    ASSERT_TRUE(askButton);
    QTest::mouseClick(window, Qt::LeftButton, {}, askButton->mapToScene(QPointF(askButton->width() / 2, askButton->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.askOpen() && live.ask(); }, 30'000));
    QQuickItem* overlay = window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
    QQuickItem* question = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        question = findItem(overlay, u"liveAsk.field"_s);
        return question && question->hasActiveFocus();
    }, 30'000)) << "the ask field has no keyboard";
    for (const char c : QByteArray("why"))
        QTest::keyClick(window, c);
    EXPECT_EQ(live.ask()->question(), u"why"_s);
    // The ready-made questions' buttons stay the same buttons while the clock runs.
    QPointer<QQuickItem> quick = findItem(overlay, u"liveAsk.quick.0"_s);
    ASSERT_TRUE(quick);
    ASSERT_TRUE(elapsedReaches(recorder->elapsed() + 2.2));
    EXPECT_TRUE(quick) << "the question buttons were made again";
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !live.askOpen(); }, 30'000));
    EXPECT_EQ(recorder->phase(), Recorder::Phase::recording);

    // A click beside the clock takes the keyboard away from the field; Return then stops the recording.
    QQuickItem* clock = findItem(*window, u"liveRecording.clock"_s);
    ASSERT_TRUE(clock);
    QTest::mouseClick(window, Qt::LeftButton, {}, clock->mapToScene(QPointF(clock->width() + 20, clock->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !live.noteFocused(); }, 30'000));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return finished.size() == 1; }));
}

// Without a pointer: Tab goes round every control of the live view, each named
// and showing that it has the keys, and Space or Return works each of them
// (the captions button stays out of the way while there are no live captions to show).
TEST_F(LiveTest, TheKeyboardAloneReachesAndWorksEveryControl)
{
    ASSERT_TRUE(begin(RecordingKind::inPerson, true, u"zh-CN"_s));
    AppModel& m = makeModel();
    LiveRecordingModel live(m, *recorder, nullptr);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Orlatch.Record.Live\n"
                      "Window { id: w; width: 1000; height: 640; visible: true; required property var liveModel\n"
                      "  LiveRecording { anchors.fill: parent; model: w.liveModel } }",
                      QUrl(u"qrc:/live.qml"_s));
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{u"liveModel"_s, QVariant::fromValue(&live)}}));
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 30'000));
    ASSERT_TRUE(elapsedReaches(1));

    const std::vector<TabStop> stops = walkTabChain(*window);
    EXPECT_EQ(faultyStops(stops), QStringList());
    const TabStop* kindStop = stopNamed(stops, u"这条标记的类型：重点、金句、待查、疑问"_s);
    ASSERT_TRUE(kindStop);
    EXPECT_EQ(kindStop->role, QAccessible::ComboBox);
    const QStringList names = stopNames(stops);
    for (const QString& control : {u"标记重点"_s, u"问一句"_s, live.pauseTitle(), u"停止录制"_s,
                                   u"这条标记的类型：重点、金句、待查、疑问"_s, live.notePlaceholder()})
        EXPECT_TRUE(names.contains(control)) << control.toStdString() << " is not on the way: " << names.join(u" | "_s).toStdString();

    const auto tabTo = [&](const QString& name) {
        for (int i = 0; i < 40; ++i) {
            QQuickItem* at = window->activeFocusItem();
            QAccessibleInterface* a = at ? QAccessible::queryAccessibleInterface(at) : nullptr;
            if (a && a->text(QAccessible::Name) == name)
                return true;
            QTest::keyClick(window, Qt::Key_Tab);
        }
        return false;
    };
    QQuickItem* overlay = window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
    // The kind: Space opens its menu, Down and Return choose the second kind.
    ASSERT_TRUE(tabTo(u"这条标记的类型：重点、金句、待查、疑问"_s));
    QTest::keyClick(window, Qt::Key_Space);
    QQuickItem* first = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (first = findItem(overlay, u"liveRecording.kind.0"_s)) && first->isVisible(); }, 30'000));
    // The open menu has the keys and stands on the kind in use.
    const auto menuHasKeys = [&] {
        for (QQuickItem* at = first; at; at = at->parentItem())
            if (at == window->activeFocusItem())
                return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(menuHasKeys, 30'000)) << "the open menu has no keyboard";
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.noteKind() == MarkKind::quote; }, 30'000));
    const auto focusName = [&] {
        QQuickItem* at = window->activeFocusItem();
        QAccessibleInterface* a = at ? QAccessible::queryAccessibleInterface(at) : nullptr;
        return a ? a->text(QAccessible::Name) : QString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return focusName() == u"这条标记的类型：重点、金句、待查、疑问"_s; }, 30'000))
        << "the closed menu did not hand the keyboard back";
    // The mark: Return marks the moment.
    ASSERT_TRUE(tabTo(u"标记重点"_s));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder->marks().size() == 1u; }, 30'000));
    // The pause: Space pauses and Space again carries on.
    ASSERT_TRUE(tabTo(live.pauseTitle()));
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return recorder->paused(); }));
    ASSERT_TRUE(tabTo(live.pauseTitle()));
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return !recorder->paused(); }));
    // The question: Return opens the popover with its field holding the keys, Escape closes it.
    ASSERT_TRUE(tabTo(u"问一句"_s));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.askOpen(); }, 30'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { QQuickItem* f = findItem(overlay, u"liveAsk.field"_s); return f && f->hasActiveFocus(); }, 30'000));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !live.askOpen(); }, 30'000));
    // The stop: Space stops.
    ASSERT_TRUE(tabTo(u"停止录制"_s));
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return finished.size() == 1; }));
}
