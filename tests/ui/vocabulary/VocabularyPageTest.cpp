// The vocabulary page's views over a central model in a temporary library,
// driven by key and mouse events on their object names; and the page drawn
// under an X server of the test's own, in Chinese and English, light and dark.
#include "app/ModelFixture.h"
#include "base/Settings.h"

#include "base/Json.h"
#include "library/CleanupState.h"
#include "support/CanaryLibrary.h"
#include "support/CanaryViews.h"
#include "support/EveryLook.h"
#include "support/ShotFolder.h"
#include "ui/kit/QuickTip.h"
#include "ui/kit/Theme.h"
#include "ui/main/MainCommands.h"
#include "ui/main/Alert.h"
#include "ui/main/MainViewModel.h"
#include "ui/vocabulary/VocabularyPane.h"
#include "ui/vocabulary/WrapLayout.h"
#include "vocabulary/ReplacementRules.h"
#include "vocabulary/Vocabulary.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include "ui/kit/KeyboardWalk.h"
#include "ui/kit/KitQml.h"

using namespace Qt::StringLiterals;

// These stand at global scope because the macro declares symbols of the statically linked plugins;
// without them the QML modules could not be found by the engines below.
Q_IMPORT_QML_PLUGIN(Orlatch_VocabularyPlugin)
Q_IMPORT_QML_PLUGIN(Orlatch_MainPlugin)

namespace {

// Holds one page with its pane, window and engine. A test calls make() first, then open(), and
// from there works through object names: await() finds an item, click(), type() and keys() send
// real window events, and storedTerms() and storedRules() read the files back, so that what is
// checked is what was saved and not merely what is shown.
class VocabularyPageTest : public ModelFixture {
protected:
    // Set before the engine loads anything, so that the network managers it asks for come from
    // requests_. The engine does not take ownership of the factory.
    VocabularyPageTest() { engine_.setNetworkAccessManagerFactory(&requests_); }

    // The page over the model as it is now, shown in a window of 1000 × 700.
    QQuickItem* open()
    {
        // Dereferences the model, so make() must have run.
        pane_ = std::make_unique<VocabularyPane>(*model);
        QQmlComponent component(&engine_, QUrl(u"qrc:/qt-project.org/imports/Orlatch/Vocabulary/VocabularyPane.qml"_s));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The checks here are EXPECT with a return, since ASSERT can't be used in a function that
        // returns a value. Callers wrap open() in ASSERT_TRUE to stop the test.
        if (!component.isReady())
            return nullptr;
        page_.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{u"pane"_s, QVariant::fromValue(pane_.get())}})));
        EXPECT_TRUE(page_) << component.errorString().toStdString();
        if (!page_)
            return nullptr;
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(1000, 700);
        window_->setColor(Theme::instance()->background());  // the main window's ground
        // This sets the visual parent alone; page_ still owns the item.
        page_->setParentItem(window_->contentItem());
        page_->setSize(window_->size());
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get(), 30'000));
        return page_.get();
    }
    void TearDown() override
    {
        // Users go before what they use: the page is bound to the pane, and the pane was built
        // over the fixture's model, so both are gone before the base class tears down.
        page_.reset();
        window_.reset();
        pane_.reset();
        ModelFixture::TearDown();
    }

    // The first shown item of that name, the page's own and its sheets' alike.
    QQuickItem* item(const QString& name)
    {
        // Depth first, parents before children. isVisible() is the effective state, so an item
        // inside a hidden parent doesn't count. A null result is therefore also how the tests see
        // that a sheet or menu has closed.
        std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* at) -> QQuickItem* {
            if (at->objectName() == name && at->isVisible())
                return at;
            for (QQuickItem* child : at->childItems())
                if (QQuickItem* found = find(child))
                    return found;
            return nullptr;
        };
        return find(window_->contentItem());
    }
    QQuickItem* await(const QString& name)
    {
        QQuickItem* found = nullptr;
        // The item is looked up anew at each poll, as popups and rows may be created late. After
        // 30 s the failure is recorded and null returned, so callers that dereference the result
        // check it first.
        waitFor([&] { return (found = item(name)) != nullptr; }, 30'000);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    void click(QQuickItem* at, Qt::MouseButton button = Qt::LeftButton)
    {
        // A failed ASSERT leaves this helper, not the test that called it; the failure is still
        // recorded.
        ASSERT_TRUE(at);
        // An item just shown in a layout has its place only once the layout is polished.
        ASSERT_TRUE(QQuickTest::qWaitForPolish(window_.get(), 5000));
        const QPoint centre = at->mapToScene(QPointF(at->width() / 2, at->height() / 2)).toPoint();
        QTest::mouseClick(window_.get(), button, Qt::NoModifier, centre);
    }
    void click(const QString& name) { click(await(name)); }
    // Typed a character at a time, as a keyboard (or an input method) delivers them.
    void keys(const QString& text)
    {
        // Return needs its real key code to reach buttons and text areas as a key. Other
        // characters travel as the event's text with an unknown key, which works for Chinese as
        // for Latin letters.
        for (QChar c : text) {
            if (c == u'\n')
                QTest::keyClick(window_.get(), Qt::Key_Return);
            else
                QTest::sendKeyEvent(QTest::Click, window_.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    void type(const QString& field, const QString& text)
    {
        // Nothing is cleared first: the text goes in at the cursor, so typing into a filled field
        // adds to it. EditingByDoubleClickAndDeletingFromTheMenu relies on that.
        QQuickItem* at = await(field);
        ASSERT_TRUE(at);
        click(at);
        at->forceActiveFocus();
        keys(text);
    }
    QString text(const QString& name)
    {
        // A missing item gives an empty string, with the failure already recorded by await().
        QQuickItem* at = await(name);
        return at ? at->property("text").toString() : QString();
    }
    QStringList storedTerms() { return Vocabulary::load(Vocabulary::fileURL()); }
    std::vector<ReplacementRule> storedRules() { return ReplacementRules::load(ReplacementRules::fileURL()); }
    // Suggestions and issues are ready only when the pane reports no pending insights; the wait of
    // 0 ms then runs the event loop once more for what is still queued. Needs open() to have made
    // the pane.
    void settleFrames() { waitFor([&] { return !pane_->insightsPending(); }); QTest::qWait(0); }

    canaries::RequestLog requests_;  // before the engine, which it outlives
    QQmlEngine engine_;
    std::unique_ptr<VocabularyPane> pane_;
    std::unique_ptr<QQuickItem> page_;
    std::unique_ptr<QQuickWindow> window_;
};

}  // namespace

// The vocabulary over canaries: every term the list takes and the misheard spellings
// pointing at them drawn as written, with the sort picker and each popup opened.
TEST_F(VocabularyPageTest, TermsAndMisheardSpellingsOfCanariesAreDrawnAsWritten)
{
    // The word files are in place before the model and the page are made, so the page is built
    // over the canaries from the start.
    canaries::writeVocabulary();
    make();
    ASSERT_TRUE(open());
    canaries::expectCanariesPlain(*window_, page_.get(), requests_,
                                  {canaries::markup, canaries::remoteImage, canaries::markup + u"误"_s});
}

TEST_F(VocabularyPageTest, AddingAWordThroughItsSheet)
{
    make();
    ASSERT_TRUE(open());
    EXPECT_EQ(text(u"vocab.empty"_s), u"词库是空的，点右上角「加词」或「导入」。"_s);

    click(u"vocab.add"_s);
    EXPECT_EQ(text(u"editor.title"_s), u"加词"_s);
    // No term has been entered yet, so there is nothing to save.
    EXPECT_FALSE(await(u"editor.save"_s)->isEnabled());
    type(u"editor.wrongs"_s, u"chat gpt、cha gpt"_s);
    // With misheard spellings but no term the sentence shows "…" where the term will stand.
    EXPECT_EQ(text(u"editor.explanation"_s), u"所有录音里的「chat gpt、cha gpt」都会自动改成「…」（原始识别结果不动）。"_s);
    // The spaces around the term are there to be dropped: the stored word below is "ChatGPT".
    type(u"editor.term"_s, u" ChatGPT "_s);
    EXPECT_TRUE(await(u"editor.save"_s)->isEnabled());
    QTest::keyClick(window_.get(), Qt::Key_Return);  // the default button
    // The files are read only once the sheet has gone, as closing is the sign that Return was
    // taken.
    ASSERT_TRUE(waitFor([&] { return item(u"editor.title"_s) == nullptr; }, 30'000));
    EXPECT_EQ(storedTerms(), QStringList{u"ChatGPT"_s});
    // The two spellings, separated by 、, end up in one rule with one target, which is why the
    // count below says 1 and not 2.
    EXPECT_EQ(storedRules(), (std::vector<ReplacementRule>{{{u"chat gpt"_s, u"cha gpt"_s}, u"ChatGPT"_s}}));
    EXPECT_EQ(text(u"row.wrongs"_s), u"chat gpt、cha gpt"_s);
    EXPECT_EQ(text(u"vocab.ruleCount"_s), u"1 个带替换规则"_s);

    // Return does nothing while saving is not allowed.
    click(u"vocab.add"_s);
    // Blanks alone count as no term.
    type(u"editor.term"_s, u"   "_s);
    QTest::keyClick(window_.get(), Qt::Key_Return);
    // item() and not await(), because the sheet must still be there right after the key press.
    EXPECT_TRUE(item(u"editor.title"_s));
    click(u"editor.cancel"_s);
    ASSERT_TRUE(waitFor([&] { return item(u"editor.title"_s) == nullptr; }, 30'000));
    EXPECT_EQ(storedTerms(), QStringList{u"ChatGPT"_s});
}

TEST_F(VocabularyPageTest, EditingByDoubleClickAndDeletingFromTheMenu)
{
    make().addVocabulary({u"Claude"_s, u"Kafka"_s}, VocabularySource::manual);
    // Words are addressed by their lower-case form, here and in the row names; the second argument
    // is the spelling to show.
    model->updateWord(u"claude"_s, u"Claude"_s, {u"cloud"_s});
    ASSERT_TRUE(open());
    QQuickItem* row = await(u"row.claude"_s);
    ASSERT_TRUE(row);
    QQuickItem* line = findItem(row, u"row.line"_s);
    click(line);  // one click outside the check box does nothing
    EXPECT_EQ(pane_->selectedCount(), 0);
    // A point well to the right inside the line, away from the check box at its start, so the
    // double click lands on the word's own area.
    const QPoint at = line->mapToScene(QPointF(300, 17)).toPoint();
    QTest::mouseDClick(window_.get(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(text(u"editor.title"_s), u"编辑"_s);
    EXPECT_EQ(await(u"editor.wrongs"_s)->property("text").toString(), u"cloud"_s);
    // The field already holds "cloud", so this makes "cloud、clod", and saving must replace the old
    // rule with one that has both spellings.
    type(u"editor.wrongs"_s, u"、clod"_s);
    click(u"editor.save"_s);
    ASSERT_TRUE(waitFor([&] { return item(u"editor.title"_s) == nullptr; }, 30'000));
    EXPECT_EQ(storedRules(), (std::vector<ReplacementRule>{{{u"cloud"_s, u"clod"_s}, u"Claude"_s}}));

    // Select Kafka by its check box, then delete Claude from its own menu: only Claude goes.
    click(findItem(await(u"row.kafka"_s), u"row.check"_s));
    EXPECT_EQ(text(u"vocab.deleteSelected"_s), u"删除所选（1）"_s);
    // Claude is not ticked while Kafka is. The alert must speak of 1 word, and that word must be
    // Claude, so the menu acts on the row it was opened on and not on the selection.
    click(findItem(await(u"row.claude"_s), u"row.line"_s), Qt::RightButton);
    click(u"row.menu.remove"_s);
    EXPECT_EQ(text(u"alert.title"_s), u"删除选中的 1 个词？"_s);
    // The message mentions the 1 word with a replacement rule; the rule has to disappear along
    // with the word.
    EXPECT_TRUE(text(u"alert.message"_s).startsWith(u"其中 1 个词"_s));
    click(u"alert.delete"_s);
    ASSERT_TRUE(waitFor([&] { return storedTerms() == QStringList{u"Kafka"_s}; }, 30'000));
    EXPECT_TRUE(storedRules().empty());
    // Kafka is still in the list, yet its tick is gone: deleting ends the selection.
    EXPECT_EQ(pane_->selectedCount(), 0);
}

TEST_F(VocabularyPageTest, PastingSearchingAndSelecting)
{
    make().addVocabulary({u"Kafka"_s}, VocabularySource::manual);
    ASSERT_TRUE(open());
    click(u"vocab.paste"_s);
    EXPECT_EQ(text(u"paste.count"_s), u"0 个词"_s);
    EXPECT_FALSE(await(u"paste.add"_s)->isEnabled());
    // In lower case on purpose: it counts as a pasted word but is the same word as the stored
    // "Kafka".
    type(u"paste.text"_s, u"kafka"_s);
    keys(u"\nRedis、Flink"_s);  // Return breaks the line: no default button here
    // The line break and 、 both separate words, giving kafka, Redis and Flink. The number is that
    // of the words in the text, whether known or not.
    EXPECT_EQ(text(u"paste.count"_s), u"3 个词"_s);
    click(u"paste.add"_s);
    ASSERT_TRUE(waitFor([&] { return item(u"paste.count"_s) == nullptr; }, 30'000));
    // Of the three, kafka is already known and the older spelling stays, so the notice speaks of 2
    // new words.
    EXPECT_EQ(storedTerms(), (QStringList{u"Kafka"_s, u"Redis"_s, u"Flink"_s}));
    EXPECT_EQ(text(u"vocab.notice"_s), u"新加了 2 个词"_s);

    // Leading blanks and case must not matter: "  RED" leaves Redis as the one row.
    type(u"vocab.search"_s, u"  RED"_s);
    ASSERT_TRUE(waitFor([&] { return pane_->rows()->count() == 1; }, 30'000));
    EXPECT_TRUE(await(u"row.redis"_s));
    click(findItem(await(u"row.redis"_s), u"row.check"_s));
    click(u"vocab.search.clear"_s);
    ASSERT_TRUE(waitFor([&] { return pane_->rows()->count() == 3; }, 30'000));
    EXPECT_EQ(pane_->selectedCount(), 1);  // the selection outlives the search
    // Cancelling the alert must leave both the words and the selection as they were.
    click(u"vocab.deleteSelected"_s);
    click(u"alert.cancel"_s);
    EXPECT_EQ(pane_->selectedCount(), 1);
    click(u"vocab.clearSelection"_s);
    EXPECT_EQ(pane_->selectedCount(), 0);
    // Clearing the selection takes away the tick and no word.
    EXPECT_EQ(storedTerms().size(), 3);
}

TEST_F(VocabularyPageTest, SuggestionChipsAndIssueButtons)
{
    const SessionMeta meta = addRecording(1, u"周一例会"_s);
    // The raw text and the proofread one differ in just the two names, cloud against Claude and
    // 卡夫卡 against Kafka. Together with the proofread text's term list this is what the suggestions
    // are drawn from.
    library().saveTranscript({{0, 2, u"cloud 和 卡夫卡"_s}}, meta.id);
    CleanupState state;
    state.terms = {u"Claude"_s, u"Kafka"_s};
    state.paragraphs = {{0, 2, u"Claude 和 Kafka"_s}};
    // Written to disk before the model is made and the page opened.
    writeFile(library().cleanedURL(meta.id), Json::write(state.toJson()));
    // Two spellings that differ by a hyphen, so the page reports them as an issue with a choice of
    // which to keep.
    make().addVocabulary({u"Redis"_s, u"Re-dis"_s}, VocabularySource::manual);
    ASSERT_TRUE(open());
    settleFrames();

    EXPECT_EQ(text(u"issue.0.action.0"_s), u"只留「Redis」"_s);
    // The section starts closed, and a chip can't be found by await() until it is open.
    click(u"suggestions.header"_s);
    QQuickItem* chip = await(u"chip.Kafka"_s);
    ASSERT_TRUE(chip);
    // The chip's tip names the recordings it came from.
    auto* tip = qobject_cast<QuickTip*>(qmlAttachedPropertiesObject<QuickTip>(chip, false));
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->text(), u"出现在：周一例会"_s);
    click(chip);
    EXPECT_EQ(text(u"suggestions.add"_s), u"加入所选（1）"_s);
    // With one chip picked the other button still offers to select everything.
    EXPECT_EQ(text(u"suggestions.all"_s), u"全选"_s);
    click(u"suggestions.add"_s);
    ASSERT_TRUE(waitFor([&] { return storedTerms().contains(u"Kafka"_s); }, 30'000));
    // A word taken from a chip must be remembered as a suggestion, unlike those added by hand.
    EXPECT_EQ(model->vocabularyMeta().value(u"kafka"_s).source, VocabularySource::suggestion);

    click(u"issue.0.action.0"_s);  // keep Redis
    ASSERT_TRUE(waitFor([&] { return !storedTerms().contains(u"Re-dis"_s); }, 30'000));
    EXPECT_TRUE(storedTerms().contains(u"Redis"_s));
}

TEST_F(VocabularyPageTest, RowsDimTheirBoxUntilHoveredAndCopyTheTermAlone)
{
    make().addVocabulary({u"Claude"_s}, VocabularySource::manual);
    model->updateWord(u"claude"_s, u"Claude"_s, {u"cloud"_s});
    ASSERT_TRUE(open());
    QQuickItem* row = await(u"row.claude"_s);
    ASSERT_TRUE(row);
    QQuickItem* box = findItem(row, u"row.box"_s);
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(box->opacity(), 0.6);
    QTest::mouseMove(window_.get(), row->mapToScene(QPointF(400, 18)).toPoint());
    // Waited for, since the hover and the change of opacity need not be finished when mouseMove
    // returns.
    EXPECT_TRUE(waitFor([&] { return box->opacity() == 1; }, 30'000));

    // A known text first, so that a copy command that did nothing would be noticed.
    QGuiApplication::clipboard()->setText(u"before"_s);
    click(findItem(row, u"row.line"_s), Qt::RightButton);
    click(u"row.menu.copy"_s);
    // The word alone, without its misheard spelling "cloud", though the row has one.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Claude"_s);
}

// Without a pointer: Tab goes round every control of the page, the words'
// check boxes among them, each named and showing that it has the keys; Space
// and Return work them and the Menu key opens a word's menu.
TEST_F(VocabularyPageTest, TheKeyboardAloneReachesAndWorksEveryControl)
{
    const SessionMeta meta = addRecording(1, u"周一例会"_s);
    library().saveTranscript({{0, 2, u"cloud 和 卡夫卡"_s}}, meta.id);
    CleanupState state;
    state.terms = {u"Claude"_s, u"Kafka"_s};
    state.paragraphs = {{0, 2, u"Claude 和 Kafka"_s}};
    writeFile(library().cleanedURL(meta.id), Json::write(state.toJson()));
    make().addVocabulary({u"Redis"_s, u"Flink"_s}, VocabularySource::manual);
    ASSERT_TRUE(open());
    settleFrames();
    // Key focus belongs to the active window; without activation activeFocusItem() could not be
    // trusted to follow Tab.
    window_->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get(), 30'000));

    const std::vector<TabStop> stops = walkTabChain(*window_);
    // Compared with an empty list rather than tested for emptiness, so that a failure prints the
    // offending stops.
    EXPECT_EQ(faultyStops(stops), QStringList());
    // Screen readers hear what each is: a word is a check box, a filter a radio button (the chosen one checked).
    const struct {
        QString name;
        QAccessible::Role role;
        bool checked;
    } kinds[] = {{u"Flink"_s, QAccessible::CheckBox, false}, {u"全部"_s, QAccessible::RadioButton, true},
                 {u"只是词"_s, QAccessible::RadioButton, false}};
    for (const auto& k : kinds) {
        const TabStop* stop = stopNamed(stops, k.name);
        ASSERT_TRUE(stop) << k.name.toStdString();
        EXPECT_EQ(stop->role, k.role) << k.name.toStdString();
        EXPECT_EQ(bool(stop->state.checked), k.checked) << k.name.toStdString();
    }
    // The header is looked up by the text it shows at the moment, so the test doesn't repeat its
    // wording.
    const TabStop* header = stopNamed(stops, text(u"suggestions.header"_s));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->state.checkable && !header->state.checked) << "the closed section's header";
    const QStringList names = stopNames(stops);
    // The search field has no label, so it is expected under its placeholder text.
    for (const QString& control : {u"加词"_s, u"批量添加"_s, u"Redis"_s, u"Flink"_s, text(u"suggestions.header"_s),
                                   await(u"vocab.search"_s)->property("placeholderText").toString()})
        EXPECT_TRUE(names.contains(control)) << control.toStdString() << " is not on the way: " << names.join(u" | "_s).toStdString();

    // Starts from wherever the focus is and looks before pressing, so it needs no key if the
    // control already has it. After 60 presses without a match it gives up, which keeps a broken
    // tab chain from looping for ever.
    const auto tabTo = [&](const QString& name) {
        for (int i = 0; i < 60; ++i) {
            QQuickItem* at = window_->activeFocusItem();
            QAccessibleInterface* a = at ? QAccessible::queryAccessibleInterface(at) : nullptr;
            if (a && a->text(QAccessible::Name) == name)
                return true;
            QTest::keyClick(window_.get(), Qt::Key_Tab);
        }
        return false;
    };
    // A word's check box: Space ticks it, Return takes the tick away, the Menu key opens its menu.
    ASSERT_TRUE(tabTo(u"Flink"_s));
    QTest::keyClick(window_.get(), Qt::Key_Space);
    EXPECT_EQ(pane_->selectedCount(), 1);
    // The state told to screen readers must agree with the pane's own selection.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(window_->activeFocusItem())->state().checked);
    QTest::keyClick(window_.get(), Qt::Key_Return);
    EXPECT_EQ(pane_->selectedCount(), 0);
    QTest::keyClick(window_.get(), Qt::Key_Menu);
    QQuickItem* copy = await(u"row.menu.copy"_s);
    ASSERT_TRUE(copy);
    // The menu has to be closed before the next tabTo(), or Tab would go to the menu instead of
    // the page.
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !item(u"row.menu.copy"_s); }, 30'000));
    // The suggestions: Return opens them, Space picks a chip.
    ASSERT_TRUE(tabTo(text(u"suggestions.header"_s)));
    QTest::keyClick(window_.get(), Qt::Key_Return);
    // The chips must be shown before Tab can reach them.
    ASSERT_TRUE(await(u"chip.Kafka"_s));
    ASSERT_TRUE(tabTo(u"Kafka"_s));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window_->activeFocusItem())->role(), QAccessible::CheckBox);
    QTest::keyClick(window_.get(), Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return text(u"suggestions.add"_s) == u"加入所选（1）"_s; }, 30'000));
    // Adding a word: Return opens the sheet with its field holding the keys; Escape closes it.
    ASSERT_TRUE(tabTo(u"加词"_s));
    QTest::keyClick(window_.get(), Qt::Key_Return);
    QQuickItem* wrongs = await(u"editor.wrongs"_s);
    ASSERT_TRUE(wrongs);
    // Escape is sent only after the focus has moved into the sheet; a key pressed earlier could go
    // to the page behind it.
    EXPECT_TRUE(waitFor([&] { return window_->activeFocusItem() && window_->activeFocusItem()->objectName().startsWith(u"editor."_s); }, 30'000));
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !item(u"editor.title"_s); }, 30'000));
}

TEST_F(VocabularyPageTest, ChipsWrapOverTheirWidth)
{
    make();
    QQmlComponent component(&engine_);
    // "Absent" is picked but not among the items: it must do no harm and produce no chip that the
    // test would need to know of. The last item is chosen to be wider than the 160 available.
    component.setData("import QtQuick\nimport Orlatch.Vocabulary\n"
                      "FlowChips { width: 160; items: ['Alpha', 'Beta', 'Gamma', 'A very long suggested term'];"
                      " picked: ['Beta', 'Absent'] }",
                      QUrl(u"qrc:/chips.qml"_s));
    std::unique_ptr<QQuickItem> chips(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(chips) << component.errorString().toStdString();
    // The chips need a window of their own here, as open() is not called. window_ is released in
    // TearDown, after the local chips are gone.
    window_ = std::make_unique<QQuickWindow>();
    chips->setParentItem(window_->contentItem());
    window_->show();  // layouts run in the window's polish pass
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), 30'000));
    QQuickItem* alpha = findItem(chips.get(), u"chip.Alpha"_s);
    QQuickItem* beta = findItem(chips.get(), u"chip.Beta"_s);
    QQuickItem* gamma = findItem(chips.get(), u"chip.Gamma"_s);
    QQuickItem* longOne = findItem(chips.get(), u"chip.A very long suggested term"_s);
    ASSERT_TRUE(alpha && beta && gamma && longOne);
    // The height stays 0 until the first layout has run, so positions read earlier would mean
    // nothing.
    ASSERT_TRUE(waitFor([&] { return chips->implicitHeight() > 0; }, 30'000));
    // Placed as the wrap arithmetic says, at the chips' own sizes.
    WrapLayout layout{6};
    // The expected places are worked out from the sizes the chips really have, so the test holds
    // whatever font is installed.
    const std::vector<QSizeF> sizes = {alpha->size(), beta->size(), gamma->size(), longOne->size()};
    const auto at = layout.placement(QRectF(0, 0, 160, 0), sizes);
    EXPECT_EQ(alpha->position(), at[0]);
    EXPECT_EQ(beta->position(), at[1]);
    EXPECT_EQ(gamma->position(), at[2]);
    EXPECT_EQ(longOne->position(), at[3]);
    EXPECT_GT(gamma->y(), 0);  // two 24-high lines at least
    EXPECT_GT(longOne->width(), 160);  // never narrowed; alone on its line
    EXPECT_EQ(longOne->x(), 0);
    // The height reported to the parent has to match the same arithmetic, or the chips would
    // overlap what follows them.
    EXPECT_EQ(chips->implicitHeight(), layout.size(160.0, sizes).height());
    EXPECT_TRUE(beta->property("isPicked").toBool());
    EXPECT_FALSE(alpha->property("isPicked").toBool());
}

// The main window's menu command shows the page over the shared model; another page takes it away.
TEST_F(VocabularyPageTest, TheMainWindowsMenuCommandShowsThePage)
{
    // This test uses the shared model and not make(). The recorder and the word file are set
    // before its first call of AppModel::shared().
    AppServices::standard().recorder = recorder;
    Vocabulary::save({u"FromTheLibrary"_s}, Vocabulary::fileURL());  // the temporary library's word file
    // Commands, alert and view are declared before the engine, so they are destroyed after it and
    // the window's bindings never outlive them.
    MainCommands commands(nullptr);
    Alert alert;
    MainViewModel view(AppModel::shared(), Settings::standard(), alert);
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{u"commands"_s, QVariant::fromValue(&commands)},
                                 {u"view"_s, QVariant::fromValue(static_cast<QObject*>(&view))}});
    engine.load(QUrl(u"qrc:/qt/qml/Orlatch/Main/MainWindow.qml"_s));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    ASSERT_TRUE(window);
    // The app menu's items are made when it first opens.
    QObject* command = nullptr;
    for (QObject* o : window->findChildren<QObject*>())
        if (o->objectName() == u"menuBar.app"_s)
            QMetaObject::invokeMethod(o, "makeLater");
    // Searched a second time, because the first list was taken before makeLater had created the
    // menu's items.
    for (QObject* o : window->findChildren<QObject*>())
        if (o->objectName() == u"menu.vocabulary"_s)
            command = o;
    ASSERT_TRUE(command);
    EXPECT_EQ(command->property("text").toString(), u"词库"_s);
    EXPECT_FALSE(findItem(window->contentItem(), u"vocabulary"_s));

    // Emits the menu item's signal directly, so the menu itself need not be opened.
    QMetaObject::invokeMethod(command, "triggered");
    EXPECT_EQ(AppModel::shared().route(), Route::vocabulary());
    QQuickItem* page = findItem(window->contentItem(), u"vocabulary"_s);
    ASSERT_TRUE(page);
    // The page must fill the area meant for it; the check below keeps two widths of 0 from passing
    // as equal.
    EXPECT_EQ(page->width(), findItem(window->contentItem(), u"main.pageArea"_s)->width());
    EXPECT_GT(page->width(), 0);
    // The row may be there at once or appear after a few turns of the event loop; both are fine.
    EXPECT_TRUE(findItem(page, u"row.fromthelibrary"_s) || waitFor([&] {
        return findItem(window->contentItem(), u"row.fromthelibrary"_s) != nullptr;
    }));

    AppModel::shared().setRoute(Route::record());
    EXPECT_TRUE(waitFor([&] { return !findItem(window->contentItem(), u"vocabulary"_s); }));
}

// Not run by itself: the look test below runs it under its X server (pictures in
// the temporary folder's orlatch-vocabulary-shots).
TEST_F(VocabularyPageTest, Shots)
{
    const QString folder = qEnvironmentVariable("ORLATCH_VOCABULARY_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by VocabularyPageLook under an X server";
    const bool english = qEnvironmentVariable("ORLATCH_SHOT_LANGUAGE") == u"en"_s;
    const bool dark = qEnvironmentVariable("ORLATCH_SHOT_APPEARANCE") == u"dark"_s;
    // Language and appearance are set before open(), which reads the theme's background for the
    // window.
    L10n::useInterfaceLanguage(english);
    Theme::instance()->setDark(dark);
    const QString suffix = (english ? u"-en-"_s : u"-zh-"_s) + (dark ? u"dark"_s : u"light"_s) + u".png"_s;
    // The ASSERTs here end only the lambda; the test goes on to the next picture with the failure
    // recorded.
    const auto shoot = [&](const QString& name) {
        QTest::qWait(300);  // a few frames: layout and fonts have settled
        const QImage image = window_->grabWindow();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(folder + u"/"_s + name + suffix));
    };

    make();
    ASSERT_TRUE(open());
    shoot(u"empty"_s);

    // Two proofread recordings that suggest terms.
    for (int day : {1, 2}) {
        const SessionMeta meta = addRecording(day, day == 1 ? u"周一例会"_s : u"Weekly sync"_s);
        library().saveTranscript({{0, 2, u"cloud 和 卡夫卡 和 瑞迪斯 和 弗林克"_s}}, meta.id);
        CleanupState state;
        state.terms = {u"Claude"_s, u"Kafka"_s, u"Redis"_s, u"Flink"_s};
        state.paragraphs = {{0, 2, u"Claude 和 Kafka 和 Redis 和 Flink"_s}};
        writeFile(library().cleanedURL(meta.id), Json::write(state.toJson()));
    }
    model->reloadSessions();
    QStringList terms;
    // Every third word is Chinese: 术语0, Term 1, Term 2, 术语3. The list thus mixes scripts for
    // sorting and for fonts.
    for (int i = 0; i < 300; ++i)
        terms.append(i % 3 == 0 ? u"术语%1"_s.arg(i) : u"Term %1"_s.arg(i));
    model->addVocabulary(terms, VocabularySource::manual);
    // Gives 43 of the words, 0, 7, 14 … 294, two misheard spellings each. Term 7 is among them, so
    // the editor picture below shows filled fields.
    for (int i = 0; i < 300; i += 7)
        model->updateWord(terms[i].toLower(), terms[i], {u"misheard %1"_s.arg(i), u"错 %1"_s.arg(i)});
    model->addVocabulary({u"GPT-4"_s, u"GPT 4"_s}, VocabularySource::suggestion);
    pane_->setSort(VocabularyBook::Sort::alphabet);
    pane_->toggle(u"term 1"_s);
    // 300 words and the two GPT spellings. The notice is set by hand because the words were added
    // to the model directly.
    pane_->reportAdded(302);
    settleFrames();
    pane_->setSuggestionsOpen(true);
    pane_->togglePick(u"Kafka"_s);
    shoot(u"terms300"_s);

    pane_->openEdit(u"term 7"_s);
    shoot(u"editor"_s);
    // The editor is closed before the paste sheet opens, so that the pictures show one sheet at a
    // time.
    pane_->editor()->cancel();
    pane_->openPaste();
    pane_->paste()->setText(u"Kafka\nRedis、Flink"_s);
    shoot(u"paste"_s);
}

TEST(VocabularyPageLook, DrawnInBothLanguagesAndAppearances)
{
    const QString folder = shotPath(u"orlatch-vocabulary-shots"_s);
    // Pictures of an earlier run go first; otherwise a missing shot could be hidden by an old one.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ORLATCH_VOCABULARY_SHOTS"_s, folder);
    // The child runs must not talk to the desktop session's bus.
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    // The first run drives every view under the X server too, not only offscreen.
    EXPECT_EQ(drawEveryLook(env, folder, firstLookRunsAll(u"--gtest_filter=VocabularyPageTest.*"_s, u"--gtest_filter=VocabularyPageTest.Shots"_s)), "");
    for (const QString& shot : {u"empty"_s, u"terms300"_s, u"editor"_s}) {
        const QImage light(folder + u"/"_s + shot + u"-zh-light.png"_s);
        const QImage dark(folder + u"/"_s + shot + u"-zh-dark.png"_s);
        ASSERT_FALSE(light.isNull()) << shot.toStdString();
        ASSERT_FALSE(dark.isNull()) << shot.toStdString();
        // The size open() gives the window, so the pictures have to be drawn at a scale of 1.
        EXPECT_EQ(light.size(), QSize(1000, 700));
        // A point at the top middle of the window: if its colour were the same in both, the dark
        // setting would not have reached the page.
        EXPECT_NE(light.pixelColor(500, 10), dark.pixelColor(500, 10)) << shot.toStdString();
        EXPECT_FALSE(QImage(folder + u"/"_s + shot + u"-en-light.png"_s).isNull());
    }
}
