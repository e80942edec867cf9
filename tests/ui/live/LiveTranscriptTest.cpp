// The live transcript: paragraphs that only grow at the end, and a view whose
// rows, selection and scroll position hold while text arrives.

#include "support/CanaryViews.h"
#include "ui/kit/KitQml.h"
#include "ui/record/live/LiveTranscriptModel.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include "support/Testing.h"

using namespace Qt::StringLiterals;


namespace {

TranscriptSegment seg(double start, double end, const QString& text) { return {start, end, text}; }

// Trimming drops the last space: words(40) is 40 × 5 − 1 = 199 characters.
QString words(int n, const QString& word = u"word "_s) { return word.repeated(n).trimmed(); }

}  // namespace

// Feeds a growing segment list to the model and counts the signals it emits, so an update that
// gave the right rows by rebuilding them would still fail.
TEST(LiveTranscript, NewSegmentsAppendOrUpdateTheLastParagraphAndNeverRebuild)
{
    LiveTranscriptModel model;
    // In Fatal mode the tester aborts the run as soon as the model breaks the item model contract,
    // such as a row count that disagrees with the announced inserts.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy updates(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);

    // Each step appends segments; what the rows must do, and how many there are then.
    const struct {
        std::vector<TranscriptSegment> added;
        // Inserted and updated count signals, not rows. In the last step "and more" starts 0.5 s
        // after a 199-character paragraph and still fits under 220, so it updates that row;
        // "Later." comes 10 s afterwards and inserts one.
        int inserted, updated, rows;
    } steps[] = {
        {{seg(0, 2, u"Hello there."_s)}, 1, 0, 1},
        {{seg(3, 4, u"Joins, less than 3 s after."_s)}, 0, 1, 1},    // same paragraph, longer text
        {{seg(7, 8, u"A gap of 3 s starts anew."_s)}, 1, 0, 2},
        {{seg(8.5, 9, words(40))}, 1, 0, 3},                           // past 220 characters together
        {{seg(9.5, 10, u"and more"_s), seg(20, 21, u"Later."_s)}, 1, 1, 4},
    };
    // The model is handed the whole list each time, not just the additions, so it has to work out
    // for itself what is new.
    std::vector<TranscriptSegment> all;
    for (const auto& step : steps) {
        inserts.clear();
        updates.clear();
        all.insert(all.end(), step.added.begin(), step.added.end());
        model.setSegments(all);
        EXPECT_EQ(inserts.size(), step.inserted) << all.size();
        EXPECT_EQ(updates.size(), step.updated) << all.size();
        EXPECT_EQ(model.rowCount(), step.rows);
        // The rows grown step by step must equal the paragraphs computed in one go from the same
        // segments.
        EXPECT_EQ(model.paragraphs(), Transcript::paragraphs(all));
    }
    // These two spies are not cleared between steps, so zero here covers all five. It has to be
    // checked before the shorter list below causes its reset.
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(removes.size(), 0);
    EXPECT_EQ(model.data(model.index(0), LiveTranscriptModel::ClockRole).toString(), u"00:00"_s);

    // The same segments again change nothing; a new recording's shorter list starts over.
    updates.clear();
    model.setSegments(all);
    EXPECT_EQ(updates.size(), 0);
    // One segment after six cannot be an extension, so a single reset is expected. 3725 s is 1 h 2
    // min 5 s, and the clock shows the hour only when there is one: compare 00:00 above.
    model.setSegments({seg(3725, 3726, u"Next recording."_s)});
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0), LiveTranscriptModel::ClockRole).toString(), u"1:02:05"_s);
}

TEST(LiveTranscript, TheEmptyLineDependsOnLiveTextAndGoesWithAnyText)
{
    LiveTranscriptModel model;
    EXPECT_EQ(model.emptyText(), u"开始说话或播放声音后，文字会出现在这里。"_s);
    model.setLive(false);
    EXPECT_EQ(model.emptyText(), u"这次只录声音，没有实时文字。"_s);
    model.setVolatileText(u"正在说"_s);  // volatile text alone is enough
    EXPECT_TRUE(model.emptyText().isEmpty());
    // Volatile text is cleared first, so that the next check rests on the finished segment alone.
    model.setVolatileText({});
    model.setSegments({seg(0, 1, u"好"_s)});
    EXPECT_TRUE(model.emptyText().isEmpty());
}

// Goes through the view's states in order: filling, overflowing, scrolled away, and back at the
// end. Each stage relies on the rows and scroll position left by the one before.
TEST(LiveTranscript, TheViewKeepsItsRowsAndSelectionAndFollowsTheEndUntilScrolledAway)
{
    QQmlEngine engine;
    LiveTranscriptModel model;
    auto window = kitWindow(engine, R"(
import Orlatch.Record.Live
Window {
    width: 500; height: 300; visible: true
    property alias view: view
    LiveTranscript { id: view; objectName: "list"; anchors.fill: parent; model: null }
})");
    ASSERT_TRUE(window);
    auto* list = qobject_cast<QQuickItem*>(findItem(*window, u"list"_s));
    ASSERT_TRUE(list);
    // The model lives in C++, so the list is created with a null model and gets it here, as a
    // plain QObject pointer. The model is declared before the window and so outlives the view that
    // uses it.
    list->setProperty("model", QVariant::fromValue(static_cast<QObject*>(&model)));

    std::vector<TranscriptSegment> all;
    // Each segment starts 8 s after the previous one ends, beyond the 3 s that joins paragraphs,
    // so segment i becomes row i and can be found as paragraphRow.i.
    for (int i = 0; i < 3; ++i)
        all.push_back(seg(i * 10, i * 10 + 2, u"Paragraph %1 says something worth keeping."_s.arg(i)));
    model.setSegments(all);
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(list, u"paragraphRow.0"_s); }, 30'000));
    // QPointer turns null when its item is destroyed, which is how the later checks notice a row
    // that was made again instead of kept.
    QPointer<QQuickItem> first = findItem(list, u"paragraphRow.0"_s);
    QPointer<QQuickItem> text = findItem(first, u"paragraphRow.text"_s);
    ASSERT_TRUE(text);
    QMetaObject::invokeMethod(text, "select", Q_ARG(int, 0), Q_ARG(int, 9));
    EXPECT_EQ(text->property("selectedText").toString(), u"Paragraph"_s);

    // More paragraphs and volatile text: the end stays in sight, the first row (still
    // within the list's cache) and its selection are untouched.
    for (int i = 3; i < 12; ++i) {
        all.push_back(seg(i * 10, i * 10 + 2, u"Paragraph %1 says something worth keeping."_s.arg(i)));
        // Setting the segments inside the loop makes the text arrive one paragraph at a time, as
        // in a recording, rather than in one large insert.
        model.setSegments(all);
    }
    model.setVolatileText(u"still speaking"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->property("atYEnd").toBool() && findItem(list, u"paragraphRow.11"_s); }, 30'000));
    // A position above zero shows that the content has outgrown the 300-pixel view; while
    // everything fits, being at the end would prove nothing.
    EXPECT_GT(list->property("contentY").toDouble(), 0);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->property("selectedText").toString(), u"Paragraph"_s);
    EXPECT_EQ(findItem(list, u"paragraphRow.0"_s), first.data());

    for (int i = 12; i < 40; ++i) {
        all.push_back(seg(i * 10, i * 10 + 2, u"Paragraph %1 says something worth keeping."_s.arg(i)));
        model.setSegments(all);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->property("atYEnd").toBool() && findItem(list, u"paragraphRow.39"_s); }, 30'000));

    // The user scrolls up: new text no longer pulls the view down.
    QTest::mouseMove(window.get(), QPoint(250, 150));
    // Wheels up until within a pixel of the top, with at most 30 events so a view that ignores the
    // wheel cannot hang the test. The top is originY rather than 0, because a ListView may shift
    // its origin as it estimates the heights of rows it has not created.
    for (int i = 0; i < 30 && list->property("contentY").toDouble() > list->property("originY").toDouble() + 1; ++i) {
        // An angle delta of 600 is five ordinary wheel notches of 120; the positive sign scrolls
        // towards the start.
        QWheelEvent wheel(QPointF(250, 150), window->mapToGlobal(QPointF(250, 150)), QPoint(), QPoint(0, 600),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.get(), &wheel);
        QTest::qWait(0);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.following(); }, 30'000));
    const double scrolledTo = list->property("contentY").toDouble();
    all.push_back(seg(500, 502, u"After scrolling away."_s));
    model.setSegments(all);
    // Gives a queued layout or scroll reaction its chance to run; without it the position could
    // look unchanged merely because nothing had been handled yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(list->property("contentY").toDouble(), scrolledTo);
    EXPECT_FALSE(list->property("atYEnd").toBool());

    // Back at the end, it follows again.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    // positionViewAtEnd moves the list from code and does not emit movementEnded as a user's
    // scroll does, so the signal is raised by hand to make the view look again at whether it is at
    // the end.
    QMetaObject::invokeMethod(list, "movementEnded");
    EXPECT_TRUE(model.following());
    all.push_back(seg(600, 602, u"Followed again."_s));
    model.setSegments(all);
    // Rows 0 to 39 came from the loops and row 40 while scrolled away, so this newest paragraph is
    // row 41.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->property("atYEnd").toBool() && findItem(list, u"paragraphRow.41"_s); }, 30'000));
}

// What the recogniser writes is shown as written: canaries in the paragraphs and in
// the words still being spoken draw their characters and fetch nothing.
TEST(LiveTranscript, RecognisedCanariesAreDrawnAsWritten)
{
    canaries::RequestLog requests;
    QQmlEngine engine;
    // The factory is set before any QML loads, so network access made through the engine goes to
    // the log. The engine does not own the factory; the log is declared first and so outlives it.
    engine.setNetworkAccessManagerFactory(&requests);
    LiveTranscriptModel model;
    auto window = kitWindow(engine, R"(
import Orlatch.Record.Live
Window {
    width: 500; height: 600; visible: true
    LiveTranscript { objectName: "list"; anchors.fill: parent; model: null }
})");
    ASSERT_TRUE(window);
    QQuickItem* list = findItem(*window, u"list"_s);
    ASSERT_TRUE(list);
    list->setProperty("model", QVariant::fromValue(static_cast<QObject*>(&model)));
    std::vector<TranscriptSegment> all;
    // The same 8 s gaps give every canary a paragraph of its own.
    for (int i = 0; i < canaries::all.size(); ++i)
        all.push_back(seg(i * 10, i * 10 + 2, canaries::all[i]));
    model.setSegments(all);
    // The remote image canary is also set as volatile text, so words still being spoken are
    // covered as well as finished paragraphs.
    model.setVolatileText(canaries::remoteImage);
    canaries::expectCanariesPlain(*window, list, requests, {canaries::markup, canaries::remoteImage, canaries::templateSyntax});
}
