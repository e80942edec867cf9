// The transcript tab's views offscreen over the two-hour lecture: seeking by
// pointer and keyboard, the find bar with its keys and marks in the text, the
// paragraph editor, Return while an input method composes, keyboard reach, and
// the list holding its place while a job rewrites paragraphs.

#include "TranscriptWindow.h"

#include "core/L10n.h"

#include "ui/session/transcript/ReplaceSheet.h"
#include "ui/session/transcript/TranscriptEditing.h"
#include "ui/session/transcript/TranscriptFindBar.h"
#include "ui/session/transcript/TranscriptToolbar.h"

#include <QJSValue>
#include <QQuickTextDocument>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>


using namespace Qt::StringLiterals;
using namespace transcriptfixture;

namespace {

using TranscriptViewTest = TranscriptWindowFixture;

// The format ranges the sentence view's highlighter lays over its text.
QList<QTextLayout::FormatRange> formatsOf(QQuickItem* sentenceText)
{
    auto* doc = sentenceText->property("textDocument").value<QQuickTextDocument*>();
    QList<QTextLayout::FormatRange> out;
    for (QTextBlock b = doc->textDocument()->begin(); b.isValid(); b = b.next())
        for (QTextLayout::FormatRange r : b.layout()->formats()) {
            r.start += b.position();
            out.append(r);
        }
    return out;
}

bool hasBackgroundAt(const QList<QTextLayout::FormatRange>& formats, int start, int length)
{
    return std::any_of(formats.begin(), formats.end(), [&](const QTextLayout::FormatRange& r) {
        return r.start == start && r.length == length && r.format.hasProperty(QTextFormat::BackgroundBrush);
    });
}

class UnproofreadView : public TranscriptWindowFixture {
protected:
    bool proofread() const override { return false; }
};

}  // namespace

TEST_F(TranscriptViewTest, ASentencePlaysByClickAndByReturnAtTheCaret)
{
    ORLATCH_NEED(canPlay(), "pulseaudio and ffmpeg");
    show();
    const auto p = readable()[1];
    QQuickItem* text = shown(u"transcript.text.1"_s);
    const auto spans = tab->rows()->index(tab->rowOf(p.start), 0).data(TranscriptRows::spansRole).value<SentenceSpans>();
    ASSERT_EQ(spans.sentences.size(), 3u);
    page->setFollowing(false);

    // A click on the second sentence plays from a second before it.
    QRectF rect;
    QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, rect),
                              Q_ARG(int, int(spans.sentences[1].range.offset + 3)));
    click(text, rect.center());
    ASSERT_TRUE(waitFor([&] { return player->playing(); }));
    EXPECT_NEAR(player->clock()->time(), spans.sentences[1].start - 1, 0.5);
    EXPECT_TRUE(page->following());
    player->pause();

    // Return at the caret in the third sentence plays from there.
    text->forceActiveFocus();
    text->setProperty("cursorPosition", int(spans.sentences[2].range.offset + 2));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return player->playing(); }));
    EXPECT_NEAR(player->clock()->time(), spans.sentences[2].start - 1, 0.5);
    player->pause();

    // The time plays the paragraph from its start, by pointer and by Space.
    click(shown(u"transcript.time.1"_s));
    ASSERT_TRUE(waitFor([&] { return player->playing(); }));
    EXPECT_NEAR(player->clock()->time(), p.start - 1, 0.5);
    player->pause();
    player->seek(0);
    shown(u"transcript.time.1"_s)->forceActiveFocus();
    key(Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return player->playing(); }));
    EXPECT_NEAR(player->clock()->time(), p.start - 1, 0.5);
    // The paragraph being played is lit and its sentence marked.
    ASSERT_TRUE(waitFor([&] { return find(u"transcript.paragraph.1"_s) &&
                                     findNamed(find(u"transcript.paragraph.1"_s), u"transcript.nowPlaying"_s)
                                         ->property("lit").toBool(); }));
    player->pause();
}

TEST_F(TranscriptViewTest, TheFindBarCountsStepsAndMarksTheMatches)
{
    show();
    key(Qt::Key_F, Qt::ControlModifier);
    QQuickItem* field = shown(u"transcript.findField"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 30'000));
    type(u"gradient"_s);
    QQuickItem* count = shown(u"transcript.findCount"_s);
    EXPECT_EQ(count->property("text").toString(), u"1 / %1"_s.arg(counts.gradient));
    key(Qt::Key_Return);
    EXPECT_EQ(count->property("text").toString(), u"2 / %1"_s.arg(counts.gradient));
    key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(count->property("text").toString(), u"3 / %1"_s.arg(counts.gradient));
    key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(count->property("text").toString(), u"2 / %1"_s.arg(counts.gradient));
    click(shown(u"transcript.findPrevious"_s));
    click(shown(u"transcript.findPrevious"_s));
    EXPECT_EQ(count->property("text").toString(), u"%1 / %1"_s.arg(counts.gradient));

    // The list went to the last match, far down; its text marks it as the current one.
    const FindHit last = tab->findBar()->hits().back();
    QQuickItem* text = nullptr;
    QRectF where;
    EXPECT_TRUE(waitFor([&] {
        text = find(u"transcript.text.%1"_s.arg(last.paragraph));
        if (!text || !text->isVisible())
            return false;
        where = text->mapRectToItem(list(), QRectF(0, 0, text->width(), text->height()));
        return where.top() >= 0 && where.bottom() <= list()->height();
    })) << (text ? "at " + std::to_string(where.top()) + ".." + std::to_string(where.bottom()) : "not built");
    ASSERT_TRUE(text);
    settled();
    EXPECT_TRUE(hasBackgroundAt(formatsOf(text), int(last.range.offset), int(last.range.length)));
    // A match elsewhere in the text is marked too; the vocabulary's terms are underlined.
    model->setVocabulary({u"weight"_s});
    settled();
    const auto formats = formatsOf(text);
    EXPECT_TRUE(std::any_of(formats.begin(), formats.end(), [](const QTextLayout::FormatRange& r) {
        return r.format.fontUnderline() || r.format.underlineStyle() != QTextCharFormat::NoUnderline;
    }));

    // Nothing found: the count says so and the buttons are off.
    field->forceActiveFocus();
    field->setProperty("text", QString());
    type(u"zebra"_s);
    EXPECT_EQ(count->property("text").toString(), u"没有找到"_s);
    EXPECT_FALSE(shown(u"transcript.findNext"_s)->isEnabled());
    // Escape in the field closes the bar.
    key(Qt::Key_Escape);
    EXPECT_FALSE(tab->findBar()->isOpen());
    EXPECT_FALSE(find(u"transcript.findBar"_s)->isVisible());

    // Escape in a paragraph's editor is the editor's own; away from any field it closes the bar.
    tab->findBar()->openFind(QVariant(u"gradient"_s));
    tab->editParagraph(1);
    QQuickItem* editor = shown(u"transcript.editor.field"_s);
    editor->forceActiveFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasActiveFocus(); }, 30'000));
    key(Qt::Key_Escape);
    EXPECT_FALSE(tab->editing()->isOpen());
    EXPECT_TRUE(tab->findBar()->isOpen());
    // No editor is left anywhere, on screen or kept for reuse, to hold the keyboard.
    EXPECT_EQ(find(u"transcript.editor.field"_s), nullptr);
    key(Qt::Key_Escape);
    EXPECT_FALSE(tab->findBar()->isOpen());
}

TEST_F(TranscriptViewTest, TheEditorSavesOnReturnAndCancelsOnEscape)
{
    show();
    const auto p = readable()[2];
    // Through the action bar that shows on the paragraph under the pointer.
    QQuickItem* line = shown(u"transcript.text.2"_s);
    QTest::mouseMove(window.get(), centreOf(line).toPoint());
    settled();
    QQuickItem* bar = shown(u"transcript.actions.2"_s);
    click(findNamed(bar, u"transcript.actions.edit"_s) ? qobject_cast<QQuickItem*>(findNamed(bar, u"transcript.actions.edit"_s))
                                                    : nullptr);
    QQuickItem* field = shown(u"transcript.editor.field"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 30'000));
    EXPECT_EQ(field->property("text").toString(), p.text);
    field->setProperty("text", QString());
    type(u"Edited by hand."_s);
    key(Qt::Key_Return);
    EXPECT_FALSE(tab->editing()->isOpen());
    ASSERT_TRUE(waitFor([&] { return readable()[2].text == u"Edited by hand."_s; }));
    EXPECT_TRUE(shown(u"transcript.edited.2"_s));

    tab->editParagraph(3);
    shown(u"transcript.editor.field"_s);
    type(u"xyz"_s);
    key(Qt::Key_Escape);
    EXPECT_FALSE(tab->editing()->isOpen());
    EXPECT_EQ(readable()[3].text, tab->rows()->index(tab->rowOf(readable()[3].start), 0)
                                      .data(TranscriptRows::textRole).toString());

    // A delete offers undo in the bar at the bottom; its button puts the paragraph back.
    const auto before = readable();
    tab->editParagraph(4);
    QQuickItem* del = shown(u"transcript.editor.delete"_s);
    still();  // the list brings the editor into view first
    click(del);
    ASSERT_TRUE(waitFor([&] { return readable().size() == before.size() - 1; }));
    click(shown(u"transcript.undo"_s));
    ASSERT_TRUE(waitFor([&] { return readable() == before; }));
}

// In a narrow window, in English (the longer words), every action of the editor stands
// inside the paragraph's column: Save is there to click.
TEST_F(TranscriptViewTest, TheEditorsActionsFitANarrowColumn)
{
    L10n::useInterfaceLanguage(true);
    show(520, 680);
    tab->editParagraph(1);
    QQuickItem* field = shown(u"transcript.editor.field"_s);
    still();
    const double right = field->mapToItem(window->contentItem(), QPointF(field->width(), 0)).x();
    for (const QString& name : {u"transcript.editor.delete"_s, u"transcript.editor.cancel"_s, u"transcript.editor.save"_s}) {
        QQuickItem* button = shown(name);
        ASSERT_TRUE(button) << name.toStdString();
        const QRectF at = button->mapRectToItem(window->contentItem(), QRectF(0, 0, button->width(), button->height()));
        EXPECT_GE(at.left(), 0) << name.toStdString();
        EXPECT_LE(at.right(), right + 0.5) << name.toStdString() << " beyond the column at " << right;
    }
    click(shown(u"transcript.editor.save"_s));
    EXPECT_FALSE(tab->editing()->isOpen());
    L10n::useInterfaceLanguage(false);
}

// In the editor Tab and Shift+Tab move the keyboard, as everywhere on the page: from the
// field to each of its actions and back, never into the text.
TEST_F(TranscriptViewTest, TabWalksTheEditorsActionsAndTypesNoTab)
{
    show();
    ParagraphEdit edited;
    edited.start = readable()[5].start;
    edited.end = readable()[5].end;
    edited.text = u"Changed once."_s;
    ASSERT_FALSE(model->setTranscriptEdits(meta.id, TranscriptEdits{{edited}}));
    ASSERT_TRUE(waitFor([&] { return tab->data().editedStarts.contains(edited.start); }));
    tab->editParagraph(5);
    QQuickItem* field = shown(u"transcript.editor.field"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 2000));
    const QString text = field->property("text").toString();
    const auto focused = [&] { return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(); };
    QStringList reached;
    for (int i = 0; i < 6; ++i) {
        key(Qt::Key_Tab);
        reached << focused();
    }
    EXPECT_EQ(reached.mid(0, 5), (QStringList{u"transcript.editor.merge"_s, u"transcript.editor.delete"_s,
                                              u"transcript.editor.restore"_s, u"transcript.editor.cancel"_s,
                                              u"transcript.editor.save"_s}));
    EXPECT_EQ(field->property("text").toString(), text) << "no tab was typed";
    // Back to the field, and Return on a focused action presses it once.
    field->forceActiveFocus();
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(focused(), u"transcript.editor.field"_s);
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), u"transcript.editor.field"_s);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_EQ(focused(), u"transcript.editor.restore"_s);
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !tab->data().editedStarts.contains(edited.start); }));
    EXPECT_FALSE(tab->editing()->isOpen());
}

TEST_F(TranscriptViewTest, ReturnWhileAnInputMethodComposesSubmitsNothing)
{
    show();
    struct Field {
        QString name;
        std::function<void()> open;
        std::function<bool()> submitted;
    };
    const auto p = readable()[6];
    const std::vector<Field> fields = {
        {u"transcript.editor.field"_s, [&] { tab->editParagraph(6); }, [&] { return !tab->editing()->isOpen(); }},
        {u"transcript.findField"_s, [&] { tab->findBar()->openFind(QVariant(u"the"_s)); },
         [&] { return page->findIndex() != 0; }},
        {u"transcript.renameField"_s, [&] { tab->renameSpeaker(u"B"_s); }, [&] { return !tab->toolbar()->renaming(); }},
        {u"transcript.markNoteField"_s, [&] { tab->editMarkNote(300); }, [&] { return !tab->markNoteOpen(); }},
        {u"transcript.replaceWith"_s, [&] {
             tab->toolbar()->openReplace();
             tab->replaceSheet()->setFind(u"weights"_s);
         }, [&] { return !tab->replaceSheet()->isOpen(); }},
    };
    for (const Field& f : fields) {
        f.open();
        QQuickItem* field = shown(f.name);
        field->forceActiveFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 30'000)) << f.name.toStdString();
        compose(u"zhong"_s);
        ASSERT_TRUE(field->property("inputMethodComposing").toBool()) << f.name.toStdString();
        key(Qt::Key_Return);
        EXPECT_FALSE(f.submitted()) << f.name.toStdString();
        // The input method ends its composing (here with nothing); then Return submits.
        QInputMethodEvent commit;
        QCoreApplication::sendEvent(window->focusObject(), &commit);
        settled();
        key(Qt::Key_Return);
        EXPECT_TRUE(f.submitted()) << f.name.toStdString();
        settled();
    }
    EXPECT_EQ(readable()[6].text, p.text);  // the editor saved its text as it was
}

TEST_F(TranscriptViewTest, EveryControlOfTheHeadIsReachedByTabAndNamed)
{
    show();
    // The list opens at its top, the head whole in view however it grew while being built.
    const QQuickItem* header = list()->property("headerItem").value<QQuickItem*>();
    ASSERT_TRUE(header);
    EXPECT_NEAR(contentY(), header->y(), 1);
    // From the top of the tab forwards: each control takes the focus in turn and says what it is.
    shown(u"transcript.textChoice"_s);
    QStringList reached;
    for (int i = 0; i < 12; ++i) {
        key(Qt::Key_Tab);
        QQuickItem* item = window->activeFocusItem();
        ASSERT_TRUE(item);
        const QString name = accessibleName(item);
        EXPECT_FALSE(name.isEmpty()) << item->objectName().toStdString();
        reached << item->objectName();
    }
    for (const QString& control : {u"transcript.marksMenu"_s, u"transcript.translationMenu"_s, u"transcript.replace"_s})
        EXPECT_TRUE(reached.contains(control)) << control.toStdString() << " in " << reached.join(u' ').toStdString();
    EXPECT_TRUE(std::any_of(reached.begin(), reached.end(),
                            [](const QString& n) { return n.startsWith(u"transcript.time."_s); }));

    // The replace button acts on Space: the sheet opens, empty.
    shown(u"transcript.replace"_s)->forceActiveFocus();
    key(Qt::Key_Space);
    EXPECT_TRUE(tab->replaceSheet()->isOpen());
    ASSERT_TRUE(object(u"transcript.replaceSheet"_s));
    EXPECT_TRUE(object(u"transcript.replaceSheet"_s)->property("visible").toBool());
    // Its switch says what it does and flips on Space.
    tab->replaceSheet()->setFind(u"weights"_s);
    tab->replaceSheet()->setReplacement(u"parameters"_s);
    QQuickItem* remember = shown(u"transcript.replaceRemember"_s);
    EXPECT_EQ(accessibleName(remember), tab->replaceSheet()->property("rememberText").toString());
    const bool before = tab->replaceSheet()->property("remember").toBool();
    remember->forceActiveFocus();
    key(Qt::Key_Space);
    EXPECT_NE(tab->replaceSheet()->property("remember").toBool(), before);
}

TEST_F(TranscriptViewTest, ScrollingByHandStopsFollowingAndTheButtonComesBack)
{
    ORLATCH_NEED(canPlay(), "pulseaudio and ffmpeg");
    show();
    const auto paragraphs = readable();
    tab->playParagraph(paragraphs[100].start);
    // The list follows: paragraph 100 comes to 30 % from the top.
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* row = find(u"transcript.paragraph.100"_s);
        if (!row || !row->isVisible())
            return false;
        const double y = row->mapToItem(list(), QPointF(0, 0)).y();
        return y > 0 && y < list()->height() * 0.5;
    }));
    QTest::mouseMove(window.get(), centreOf(list()).toPoint());
    QWheelEvent wheel(centreOf(list()), list()->mapToGlobal(centreOf(list())), {}, QPoint(0, -1200), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.get(), &wheel);
    settled();
    EXPECT_FALSE(page->following());
    QQuickItem* back = shown(u"transcript.backToPlaying"_s);
    click(back);
    EXPECT_TRUE(page->following());
    EXPECT_FALSE(back->isVisible());
    still();
    const auto playingInView = [&] {
        const int playing = int(Transcript::paragraphIndex(paragraphs, player->clock()->time()).value_or(0));
        QQuickItem* row = shown(u"transcript.paragraph.%1"_s.arg(playing));
        const double y = row ? row->mapToItem(list(), QPointF(0, 0)).y() : -1;
        EXPECT_TRUE(y >= 0 && y < list()->height()) << "paragraph " << playing << " at " << y;
    };
    playingInView();

    // An hour further on, far below the rows built: the first press lands on the playing paragraph.
    tab->userScrolled();
    ASSERT_FALSE(page->following());
    player->seek(paragraphs[300].start + 1);
    click(shown(u"transcript.backToPlaying"_s));
    still();
    playingInView();
    player->pause();
}

TEST_F(UnproofreadView, TheListKeepsItsPlaceWhileProofreadingRewritesParagraphs)
{
    show();
    // The paragraph asked for comes to the middle of the view, where the reader's place is kept.
    tab->setScrollTarget(readable()[200].start);
    const auto centreY = [&](QQuickItem* r) { return r->mapToItem(list(), QPointF(0, r->height() / 2)).y(); };
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* r = find(u"transcript.paragraph.200"_s);
        return r && r->isVisible() && std::abs(centreY(r) - list()->height() / 2) < 20;
    }));
    still();
    QQuickItem* row = shown(u"transcript.paragraph.200"_s);
    EXPECT_NEAR(centreY(row), list()->height() / 2, 20);
    const double yBefore = row->mapToItem(list(), QPointF(0, 0)).y();
    EXPECT_GT(contentY(), 1000);
    QQuickItem* text = shown(u"transcript.text.200"_s);
    text->forceActiveFocus();
    QMetaObject::invokeMethod(text, "select", Q_ARG(int, 0), Q_ARG(int, 5));
    const QString selected = text->property("selectedText").toString();

    std::vector<double> shifts;
    QObject::connect(model.get(), &AppModel::revisionChanged, [&] {
        settled();
        if (QQuickItem* r = find(u"transcript.paragraph.200"_s))
            shifts.push_back(r->mapToItem(list(), QPointF(0, 0)).y() - yBefore);
    });
    tab->toolbar()->proofread();
    ASSERT_TRUE(waitFor([&] { return model->jobs().contains(meta.id); }));
    ASSERT_TRUE(waitFor([&] { return !model->jobs().contains(meta.id); }, 120'000));
    settled();
    EXPECT_FALSE(shifts.empty());
    for (const double shift : shifts)
        EXPECT_NEAR(shift, 0, 1);
    EXPECT_EQ(shown(u"transcript.paragraph.200"_s), row);  // the same delegate, repainted
    EXPECT_EQ(text->property("text").toString(), readable()[200].text);
    EXPECT_EQ(text->property("selectedText").toString(), selected);
}

TEST_F(TranscriptViewTest, EachSwitchOfWhatTheListShowsKeepsTheReadersPlaceAndItsRowsDrawn)
{
    show(1100, 760);
    const auto rowAt = [&](double y) {
        int row = -1;
        QMetaObject::invokeMethod(list(), "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, list()->width() / 2),
                                  Q_ARG(qreal, contentY() + y));
        return row;
    };
    const struct {
        const char* what;
        std::function<void()> change;
        bool whole;  // every paragraph listed after it: the reader's stays where it stood
    } switches[] = {
        {"the marks alone", [&] { tab->toolbar()->onlyMarks(QString()); }, false},
        {"the whole raw text at once", [&] {
             tab->toolbar()->showAll();
             tab->toolbar()->setShowRaw(true);
         }, true},
        {"the proofread text", [&] { tab->toolbar()->setShowRaw(false); }, true},
        {"the questions alone", [&] { tab->toolbar()->onlyMarks(u"question"_s); }, false},
        {"the whole text", [&] { tab->toolbar()->showAll(); }, true},
        {"the raw text", [&] { tab->toolbar()->setShowRaw(true); }, true},
        {"the proofread text again", [&] { tab->toolbar()->setShowRaw(false); }, true},
    };
    // As the pictures go: a word found, the marks alone, then the whole raw text, then back, several
    // times from where the last left the list (it stood at a place without rows, each raw one blank).
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("from where the last switch left the list, round " + std::to_string(round));
        tab->findBar()->openFind(QVariant(u"gradient"_s));
        tab->findBar()->stepFind(1);
        still();
        tab->findBar()->close();
        still();
        tab->toolbar()->onlyMarks(QString());
        still();
        EXPECT_TRUE(rowsDrawnInView()) << "the marks alone";
        switches[1].change();
        still();
        EXPECT_TRUE(rowsDrawnInView()) << "the whole raw text";
        switches[2].change();
        still();
        EXPECT_TRUE(rowsDrawnInView()) << "the proofread text";
    }
    // Several times, from a place a little further down each time: a place set from the rows as
    // they stood before the list took the change in, or while it laid them out, left it where it
    // had no rows, an empty view.
    for (int round = 0; round < 3; ++round) {
        for (const auto& s : switches) {
            SCOPED_TRACE(std::string(s.what) + ", round " + std::to_string(round));
            // Scrolled by hand, once the list no longer holds the place of the last change.
            ASSERT_TRUE(waitFor([&] {
                const QVariant anchor = list()->property("anchor");
                return anchor.isNull() || anchor.value<QJSValue>().isNull();
            }));
            list()->setProperty("contentY", contentY() + 90 + 40 * round);
            still();
            // The paragraph in the middle of the view, where the reader is, and where it stands.
            const int middleRow = rowAt(list()->height() / 2);
            const QModelIndex middle = tab->rows()->index(middleRow, 0);
            const bool onParagraph = middle.data(TranscriptRows::kindRole).toString() == u"paragraph"_s;
            const int paragraph = middle.data(TranscriptRows::paragraphRole).toInt();
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(list(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, middleRow));
            const double y = item ? item->mapToItem(list(), QPointF(0, 0)).y() : 0;
            s.change();
            still();
            EXPECT_TRUE(rowsDrawnInView());
            if (s.whole && onParagraph && item) {
                EXPECT_EQ(tab->rows()->index(rowAt(y + 4), 0).data(TranscriptRows::paragraphRole).toInt(), paragraph)
                    << "the reader's paragraph is no longer where it stood, " << y << " px down the view";
            }
        }
    }
}
