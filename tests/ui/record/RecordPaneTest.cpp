/*
 * Checks the recording pane's models and QML parts by the texts and states a user would see. The
 * header test moves the fixture's recorder through its phases and reads the pane model back. The
 * outline sheet is tested first as a plain object, then through its view with key events. What
 * depends on layout or window activation is waited for, since it happens later in the event loop.
 */
#include "app/ModelFixture.h"

#include "ui/kit/KitQml.h"
#include "ui/record/OutlineSheet.h"
#include "ui/record/RecordPaneModel.h"

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QTest>

using namespace Qt::StringLiterals;

// A statically linked QML plugin is left out by the linker unless something refers to it, and the
// import of Orlatch.Record would then fail at run time.
Q_IMPORT_QML_PLUGIN(Orlatch_RecordPlugin)

namespace {

class RecordPaneTest : public ModelFixture {};

// The import goes in front so that a snippet can name the module's types directly. The caller
// declares the engine before the window, so the window is destroyed first.
std::unique_ptr<QQuickWindow> recordWindow(QQmlEngine& engine, const QByteArray& qml)
{
    return kitWindow(engine, "import Orlatch.Record\n" + qml);
}

}  // namespace

TEST_F(RecordPaneTest, TheHeaderShowsFromTheStartUntilTheRecordingIsSaved)
{
    AppModel& m = make();
    RecordPaneModel pane(m);
    const struct {
        Recorder::Phase phase;
        bool busy;
        QString trailing;
    } cases[] = {
        {Recorder::Phase::idle, false, {}},
        {Recorder::Phase::preparing, true, {}},
        {Recorder::Phase::recording, true, m.hotKey(AppModel::HotKeyRole::record).displayText() + u" 停止"_s},
        {Recorder::Phase::finishing, true, {}},
    };
    for (const auto& c : cases) {
        recorder->setPhase(c.phase);
        EXPECT_EQ(pane.busy(), c.busy) << int(c.phase);
        EXPECT_EQ(pane.headerTitle(), c.busy ? u"录制中"_s : QString());
        EXPECT_EQ(pane.headerTrailing(), c.trailing);
    }
    // The expected trailing text is built from this same string, so the table would also pass with
    // an empty hot key; this line rules that out.
    EXPECT_FALSE(m.hotKey(AppModel::HotKeyRole::record).displayText().isEmpty());
}

TEST_F(RecordPaneTest, TheOutlineCountWarnsPastTheLimitAndSavesTrimmed)
{
    OutlineSheet sheet;
    std::vector<QString> saved;
    sheet.present(u"旧大纲"_s, [&](const QString& text) { saved.push_back(text); });
    EXPECT_TRUE(sheet.isOpen());
    EXPECT_EQ(sheet.text(), u"旧大纲"_s);
    // The limit is inclusive: 6000 characters give the bare count, 6001 add the warning. The third
    // text is four QChars but two accented letters, so it counts 2.
    const struct {
        QString text;
        QString line;
    } cases[] = {
        {QString(6000, u'字'), u"6000 字"_s},
        {QString(6001, u'字'), u"6001 字，只用前 6,000 字"_s},
        {u"e\u0301e\u0301"_s, u"2 字"_s},  // characters as the reader sees them
        {u"\n\n"_s, u"2 字"_s},             // untrimmed
    };
    for (const auto& c : cases) {
        sheet.setText(c.text);
        EXPECT_EQ(sheet.countLine(), c.line);
    }
    sheet.cancel();
    EXPECT_FALSE(sheet.isOpen());
    EXPECT_TRUE(saved.empty());

    sheet.present({}, [&](const QString& text) { saved.push_back(text); });
    sheet.setText(u"\n\n一、开场\n\n二、方法\n  \n"_s);
    sheet.save();
    // Blank lines and spaces go at both ends only; the empty line between the two headings stays.
    // Comparing the whole vector also proves that save() called back once.
    EXPECT_EQ(saved, std::vector<QString>{u"一、开场\n\n二、方法"_s});
    EXPECT_FALSE(sheet.isOpen());
}

TEST_F(RecordPaneTest, TheErrorCardHasAButtonOnlyWithASettingsPage)
{
    QQmlEngine engine;
    auto window = recordWindow(engine, R"(
Window {
    width: 300; height: 400
    Column {
        width: 300
        ErrorCard { objectName: "plain"; width: 300; message: "<b>x</b>"; buttonTitle: "ignored" }
        ErrorCard { objectName: "linked"; width: 300; message: "没有麦克风权限。"; settingsURL: "settings://sound" }
        ErrorCard { objectName: "long"; width: 300; message: "很长的提示。".repeat(40) }
    }
})");
    ASSERT_TRUE(window);
    QQuickItem* plain = findItem(*window, u"plain"_s);
    QQuickItem* linked = findItem(*window, u"linked"_s);
    QQuickItem* longCard = findItem(*window, u"long"_s);
    ASSERT_TRUE(plain && linked && longCard);
    // A buttonTitle without a settingsURL brings no button, while the linked card, given no title,
    // shows the default one.
    EXPECT_FALSE(findItem(plain, u"errorCard.settings"_s)->isVisible());
    QQuickItem* button = findItem(linked, u"errorCard.settings"_s);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->property("text").toString(), u"打开系统设置"_s);
    QQuickItem* message = findItem(plain, u"errorCard.message"_s);
    EXPECT_EQ(message->property("text").toString(), u"<b>x</b>"_s) << "shown literally";
    EXPECT_TRUE(message->property("selectByMouse").toBool());
    EXPECT_TRUE(message->property("readOnly").toBool());
    QQuickItem* longMessage = findItem(longCard, u"errorCard.message"_s);
    window->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return longCard->height() > plain->height() * 3; }, 30'000));
    EXPECT_GE(longCard->height(), longMessage->height()) << "never cut";
}

TEST_F(RecordPaneTest, TheOutlineSheetSavesWithCtrlSAndCancelsWithEscape)
{
    OutlineSheet sheet;
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Orlatch.Record\n"
                      "Window { id: w; width: 700; height: 600; required property var outline\n"
                      "  OutlineSheetView { outline: w.outline } }",
                      QUrl(u"qrc:/outline.qml"_s));
    // outline is a required property, so it has to be given at creation; without it the component
    // yields no object.
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{u"outline"_s, QVariant::fromValue(static_cast<QObject*>(&sheet))}}));
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->show();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 30'000));

    std::vector<QString> saved;
    sheet.present(u"  一、开场\n"_s, [&](const QString& text) { saved.push_back(text); });
    QQuickItem* count = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (count = findItem(*window, u"outlineSheet.count"_s)) && count->isVisible(); }, 30'000));
    // Two spaces, four characters and a newline make 7: the count is untrimmed, though the saved
    // text is trimmed.
    EXPECT_EQ(count->property("text").toString(), u"7 字"_s);
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved, std::vector<QString>{u"一、开场"_s});
    EXPECT_FALSE(sheet.isOpen());

    sheet.present(u"别存"_s, [&](const QString& text) { saved.push_back(text); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(*window, u"outlineSheet.count"_s)->isVisible(); }, 30'000));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isOpen());
    EXPECT_EQ(saved.size(), 1u);
}
