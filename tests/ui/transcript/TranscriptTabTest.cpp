// The transcript tab's view models over the generated two-hour lecture: the rows,
// finding, editing by hand with undo, speakers, the toolbar, marks, translation,
// the replace sheet and following the playback.

#include "TranscriptFixture.h"

#include "ui/session/SourceCard.h"
#include "ui/session/transcript/ReplaceSheet.h"
#include "ui/session/transcript/TranscriptEditing.h"
#include "ui/session/transcript/TranscriptFindBar.h"
#include "ui/session/transcript/TranscriptToolbar.h"
#include "ui/session/transcript/TranscriptTranslationMenu.h"

#include "aitools/Speakers.h"
#include "library/TranscriptTime.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace transcriptfixture;

namespace {

using TranscriptTabTest = TranscriptFixture;

int countOf(const std::vector<Listed>& rows, const QString& kind)
{
    return int(std::count_if(rows.begin(), rows.end(), [&](const Listed& r) { return r.first == kind; }));
}

// The row data of the listed row `row`.
QVariant at(TranscriptTab& tab, int row, int role) { return tab.rows()->index(row, 0).data(role); }

}  // namespace

TEST_F(TranscriptTabTest, TheLectureListsItsParagraphsWithPausesSlidesSpeakersAndMarks)
{
    TranscriptTab& t = open(false);
    const auto rows = listed();
    EXPECT_EQ(countOf(rows, u"paragraph"_s), counts.paragraphs);
    EXPECT_GT(counts.paragraphs, 380);
    EXPECT_EQ(countOf(rows, u"pause"_s), 2);
    EXPECT_EQ(countOf(rows, u"slides"_s), 13);  // the last slide, after the last paragraph, has a strip of its own
    EXPECT_EQ(countOf(rows, u"mark"_s), 5);
    EXPECT_EQ(countOf(rows, u"gap"_s), 0);
    EXPECT_FALSE(t.empty());
    // Lee, the listener every twentieth paragraph, the interjection: a label at each change.
    int speakers = 0;
    QStringList names;
    for (int i = 0; i < t.rows()->rowCount(); ++i)
        if (at(t, i, TranscriptRows::kindRole) == u"speaker"_s) {
            ++speakers;
            if (!names.contains(at(t, i, TranscriptRows::speakerNameRole).toString()))
                names << at(t, i, TranscriptRows::speakerNameRole).toString();
        }
    EXPECT_EQ(names, (QStringList{u"Lee"_s, u"说话人 2"_s, u"说话人 3"_s}));
    // A label at the first paragraph and wherever the speaker changes.
    const auto ids = Speakers::speakerIDs(readable(), *model->speakerFile(meta.id));
    int changes = 0;
    std::optional<QString> last;
    for (const auto& p : readable()) {
        const QString id = ids.at(p.start);
        changes += last != id;
        last = id;
    }
    EXPECT_EQ(speakers, changes);
    EXPECT_GT(speakers, 40);
    // The proofread text is shown; the recognised one on the switch.
    const auto first = readable().front();
    EXPECT_TRUE(first.text.contains(u"neural"_s));
    EXPECT_EQ(at(t, t.rowOf(first.start), TranscriptRows::textRole).toString(), first.text);
    t.setShowRaw(true);
    EXPECT_TRUE(at(t, t.rowOf(first.start), TranscriptRows::textRole).toString().contains(u"new ral"_s));
    // Each paragraph's sentences carry their times.
    const auto spans = at(t, t.rowOf(first.start), TranscriptRows::spansRole).value<SentenceSpans>();
    ASSERT_EQ(spans.sentences.size(), 3u);
    EXPECT_EQ(spans.sentences[1].start, first.start + 5);

    // An empty transcript: nothing listed, the tab says so.
    const SessionMeta empty = addRecording(2, u"silence"_s, u"en-US"_s);
    TranscriptTab& e = open(false, empty);
    EXPECT_TRUE(e.empty());
    EXPECT_EQ(e.rows()->rowCount(), 0);
}

TEST_F(TranscriptTabTest, MarksOnlyReviewAndItsToolbarMenu)
{
    TranscriptTab& t = open(false);
    TranscriptToolbar& bar = *t.toolbar();
    EXPECT_EQ(bar.marksControl(), u"menu"_s);
    QStringList menu;
    for (const QVariant& v : bar.marksMenu())
        menu << v.toMap().value(u"label"_s).toString();
    EXPECT_EQ(menu, (QStringList{u"全部标记（5）"_s, u"重点（2）"_s, u"金句（1）"_s, u"待查（1）"_s, u"疑问（1）"_s}));

    bar.onlyMarks(u"question"_s);
    // 280–325 s around the question only; the kind filter is the review's.
    for (const double start : listedParagraphs())
        EXPECT_TRUE(start + 15 >= 280 && start <= 325) << start;
    EXPECT_FALSE(listedParagraphs().empty());
    EXPECT_EQ(bar.marksControl(), u"showAll"_s);
    EXPECT_EQ(bar.marksText(), u"显示全文"_s);

    bar.onlyMarks(QString());  // every mark: five groups, gap lines between them
    const auto rows = listed();
    EXPECT_EQ(countOf(rows, u"gap"_s), 4);
    EXPECT_EQ(rows.front().first, u"speaker"_s);  // the first paragraph shown carries its speaker
    bar.showAll();
    EXPECT_FALSE(page->onlyMarks());
    EXPECT_FALSE(page->markFilter());  // the kind filter goes too
    EXPECT_EQ(countOf(listed(), u"paragraph"_s), counts.paragraphs);

    // Marks of one kind only: a single button.
    library().saveMarks({{100, u""_s, MarkKind::quote}, {900, u""_s, MarkKind::quote}}, meta.id);
    model->reloadSessions();
    ASSERT_TRUE(waitFor([&] { return t.data().marks.size() == 2; }));
    EXPECT_EQ(bar.marksControl(), u"button"_s);
    EXPECT_EQ(bar.marksText(), u"只看标记（2）"_s);
}

TEST_F(TranscriptTabTest, FindCountsAndStepsOverTheWholeTranscript)
{
    TranscriptTab& t = open();
    TranscriptFindBar& find = *t.findBar();
    QSignalSpy scrolls(&t, &TranscriptTab::scrollRequested);
    const auto paragraphs = readable();

    find.openFind(QVariant(u"Neural"_s));
    EXPECT_TRUE(find.isOpen());
    EXPECT_EQ(find.hitCount(), counts.neural);
    EXPECT_EQ(find.countText(), u"1 / %1"_s.arg(counts.neural));
    EXPECT_FALSE(page->following());
    ASSERT_EQ(scrolls.size(), 1);
    EXPECT_EQ(scrolls.last()[0].toDouble(), paragraphs[size_t(find.hits()[0].paragraph)].start);

    // Stepping wraps both ways.
    find.stepFind(-1);
    EXPECT_EQ(find.countText(), u"%1 / %1"_s.arg(counts.neural));
    EXPECT_EQ(scrolls.last()[0].toDouble(), paragraphs[size_t(find.hits().back().paragraph)].start);
    find.stepFind(1);
    EXPECT_EQ(find.countText(), u"1 / %1"_s.arg(counts.neural));

    // Every match of the paragraph marked, the current one apart.
    const int row = t.rowOf(paragraphs[size_t(find.hits()[0].paragraph)].start);
    const auto spans = at(t, row, TranscriptRows::spansRole).value<SentenceSpans>();
    EXPECT_EQ(spans.hits.size(), 1u);
    ASSERT_TRUE(spans.current);
    EXPECT_EQ(spans.current->length, 6);

    // With the playback in paragraph 200, opening with a query starts at or after it.
    player->seek(paragraphs[200].start + 1);
    find.openFind(QVariant(u"gradient"_s));
    ASSERT_TRUE(find.current());
    const int currentParagraph = find.hits()[*find.current()].paragraph;
    EXPECT_GE(currentParagraph, 200);
    EXPECT_LT(find.hits()[*find.current() - 1].paragraph, 200);
    // Past the last match the first one of the transcript.
    player->seek(paragraphs.back().start + 1);
    find.openFind(QVariant(u"interject"_s));  // nothing
    EXPECT_EQ(find.countText(), u"没有找到"_s);
    find.openFind(QVariant(u"repeat that"_s));  // the one interjection, long before
    EXPECT_EQ(find.countText(), u"1 / 1"_s);

    // The raw text has the misheard words instead.
    t.setShowRaw(true);
    find.type(u"neural"_s);
    EXPECT_EQ(find.countText(), u"没有找到"_s);
    find.type(u"new ral"_s);
    EXPECT_EQ(find.hitCount(), counts.neural);
    t.setShowRaw(false);

    // ⌘F while open keeps the query, back at its first match without scrolling.
    find.stepFind(1);
    const qsizetype before = scrolls.size();
    find.openFind(QVariant());
    EXPECT_EQ(find.query(), u"new ral"_s);
    EXPECT_EQ(page->findIndex(), 0);
    EXPECT_EQ(scrolls.size(), before);
    find.close();
    find.openFind(QVariant());
    EXPECT_TRUE(find.isOpen());
    EXPECT_EQ(find.query(), QString());
    EXPECT_FALSE(find.countShown());
    find.type(u"   "_s);
    EXPECT_FALSE(find.countShown());
    EXPECT_FALSE(find.hasHits());

    // The marks-only review closes the bar; opening it again shows the whole transcript.
    t.setOnlyMarks(true, std::nullopt);
    EXPECT_FALSE(find.isOpen());
    find.openFind(QVariant(u"weights"_s));
    EXPECT_FALSE(page->onlyMarks());
}

TEST_F(TranscriptTabTest, TheMatchIgnoresCaseAccentsAndTheSpacesAroundTheQuery)
{
    const SessionMeta small = addRecording(4, u"fruit"_s, u"en-US"_s);
    library().saveTranscript({{0, 2, u"Apple pie."_s}, {10, 12, u"An apple a day."_s}, {20, 22, u"Äpple."_s},
                              {30, 32, u"aaaa"_s}, {40, 42, u"Pear."_s}},
                             small.id);
    TranscriptTab& t = open(false, small);
    struct Case {
        QString query;
        std::vector<std::pair<int, int>> hits;  // paragraph, location
    };
    const Case cases[] = {{u"  apple "_s, {{0, 0}, {1, 3}, {2, 0}}}, {u"aa"_s, {{3, 0}, {3, 2}}}, {u"\t"_s, {}}};
    for (const Case& c : cases) {
        t.findBar()->openFind(QVariant(c.query));
        std::vector<std::pair<int, int>> got;
        for (const FindHit& h : t.findBar()->hits())
            got.emplace_back(h.paragraph, int(h.range.offset));
        EXPECT_EQ(got, c.hits) << c.query.toStdString();
    }
}

TEST_F(TranscriptTabTest, EscapeClosesTheFindBarOnlyWhileTheTranscriptTabShows)
{
    TranscriptTab& t = open(false);
    t.findBar()->openFind(QVariant(u"gradient"_s));
    t.setTab(u"summary"_s);
    EXPECT_FALSE(t.findBar()->escape());
    EXPECT_TRUE(t.findBar()->isOpen());  // kept for the way back
    t.setTab(u"transcript"_s);
    EXPECT_TRUE(t.findBar()->escape());
    EXPECT_FALSE(t.findBar()->isOpen());
}

TEST_F(TranscriptTabTest, SavingACorrectionMarksTheParagraphAndOffersUndo)
{
    TranscriptTab& t = open(false);
    TranscriptEditing& edit = *t.editing();
    const auto p = readable()[10];
    t.editParagraph(10);
    EXPECT_TRUE(edit.isOpen());
    EXPECT_EQ(edit.text(), p.text);
    EXPECT_TRUE(at(t, t.rowOf(p.start), TranscriptRows::editingRole).toBool());

    // Unchanged: no hand edit.
    edit.save();
    EXPECT_FALSE(edit.isOpen());
    EXPECT_TRUE(library().edits(meta.id).empty());

    t.editParagraph(10);
    edit.setText(u"  A corrected paragraph.\n"_s);
    edit.save();
    ASSERT_TRUE(waitFor([&] { return readable()[10].text == u"A corrected paragraph."_s; }));
    settle();
    EXPECT_TRUE(at(t, t.rowOf(p.start), TranscriptRows::editedRole).toBool());
    // A second correction replaces the first one's words; either can be taken back.
    t.editParagraph(10);
    edit.setText(u"Corrected again."_s);
    edit.save();
    ASSERT_TRUE(waitFor([&] { return readable()[10].text == u"Corrected again."_s; }));
    settle();
    EXPECT_TRUE(edit.undoShown());
    EXPECT_EQ(edit.undoLabel(), u"已保存这段"_s);
    edit.undo();
    ASSERT_TRUE(waitFor([&] { return readable()[10].text == u"A corrected paragraph."_s; }));
    settle();
    EXPECT_FALSE(edit.undoShown());
    // The raw text shows no badge and offers no editing.
    t.setShowRaw(true);
    EXPECT_FALSE(at(t, t.rowOf(p.start), TranscriptRows::editedRole).toBool());
    EXPECT_FALSE(t.canEdit());
    t.editParagraph(10);
    EXPECT_FALSE(edit.isOpen());
}

TEST_F(TranscriptTabTest, DeleteMergeAndRestoreEachOfferUndo)
{
    TranscriptTab& t = open(false);
    TranscriptEditing& edit = *t.editing();
    const auto before = readable();

    // Only spaces and line breaks: the paragraph goes, with an undo.
    t.editParagraph(5);
    edit.setText(u" \n "_s);
    edit.save();
    ASSERT_TRUE(waitFor([&] { return readable().size() == before.size() - 1; }));
    settle();
    EXPECT_EQ(t.rowOf(before[5].start), -1);
    EXPECT_TRUE(edit.undoShown());
    EXPECT_EQ(edit.undoLabel(), u"已删除这段"_s);
    edit.undo();
    ASSERT_TRUE(waitFor([&] { return readable() == before; }));
    settle();
    EXPECT_FALSE(edit.undoShown());

    // Merging after typing keeps the typed words.
    t.editParagraph(7);
    EXPECT_TRUE(edit.canMergeNext());
    edit.setText(u"Typed first."_s);
    edit.mergeNext();
    ASSERT_TRUE(waitFor([&] { return readable().size() == before.size() - 1; }));
    settle();
    EXPECT_EQ(readable()[7].text, u"Typed first. "_s + before[8].text);
    EXPECT_EQ(readable()[7].end, before[8].end);
    EXPECT_EQ(edit.undoLabel(), u"已和下一段合并"_s);
    EXPECT_TRUE(edit.undoShown());

    // Restoring the merged paragraph brings the absorbed one back.
    t.editParagraph(7);
    EXPECT_TRUE(edit.edited());
    edit.restore();
    ASSERT_TRUE(waitFor([&] { return readable() == before; }));
    settle();
    EXPECT_EQ(edit.undoLabel(), u"已恢复原文"_s);
    EXPECT_TRUE(library().edits(meta.id).empty());

    // The last paragraph has nothing to merge with.
    t.editParagraph(int(before.size()) - 1);
    EXPECT_FALSE(edit.canMergeNext());
    edit.cancel();
    EXPECT_FALSE(edit.isOpen());

    // The offer lasts 8 s, and only while the edits are still the ones it left.
    EXPECT_TRUE(edit.undoShown());
    t.setTab(u"summary"_s);
    EXPECT_FALSE(edit.undoShown());
    t.setTab(u"transcript"_s);
    model->setTranscriptEdits(meta.id, TranscriptEdits{{{before[2].start, before[2].end, u"x"_s, false, {}}}});
    ASSERT_TRUE(waitFor([&] { return t.data().edits.edits.size() == 1; }));
    EXPECT_FALSE(edit.undoShown());
}

TEST_F(TranscriptTabTest, AnEditThatCannotBeStoredKeepsTheEditorAndSaysWhy)
{
    TranscriptTab& t = open(false);
    TranscriptEditing& edit = *t.editing();
    const auto p = readable()[3];

    // The recording is being recorded again meanwhile: the model refuses.
    t.editParagraph(3);
    edit.setText(u"Words typed while it was refused."_s);
    recorder->setCurrent(meta);
    recorder->setPhase(Recorder::Phase::recording);
    edit.save();
    EXPECT_TRUE(edit.isOpen());
    EXPECT_EQ(edit.text(), u"Words typed while it was refused."_s);
    EXPECT_FALSE(edit.error().isEmpty());
    edit.deleteParagraph();
    EXPECT_TRUE(edit.isOpen());
    EXPECT_FALSE(page->undoEdits());
    EXPECT_FALSE(edit.undoShown());
    EXPECT_TRUE(library().edits(meta.id).empty());
    recorder->setPhase(Recorder::Phase::idle);
    recorder->setCurrent(std::nullopt);

    // edits.json cannot be written: the same, with the system's reason.
    QDir().mkpath(library().editsURL(meta.id) + u"/blocked"_s);
    edit.save();
    EXPECT_TRUE(edit.isOpen());
    EXPECT_TRUE(edit.error().startsWith(u"这段没有存下："_s)) << edit.error().toStdString();
    edit.mergeNext();
    EXPECT_FALSE(page->undoEdits());
    EXPECT_EQ(readable()[3], p);

    // Once it can be written, the save goes through and the editor closes.
    QDir(library().editsURL(meta.id)).removeRecursively();
    edit.save();
    EXPECT_FALSE(edit.isOpen());
    EXPECT_TRUE(edit.error().isEmpty());
    EXPECT_EQ(readable()[3].text, u"Words typed while it was refused."_s);
}

TEST_F(TranscriptTabTest, SpeakersAreRenamedMergedAndCorrected)
{
    TranscriptTab& t = open(false);
    TranscriptToolbar& bar = *t.toolbar();
    const auto labels = [&] {
        QStringList out;
        for (int i = 0; i < t.rows()->rowCount(); ++i)
            if (at(t, i, TranscriptRows::kindRole) == u"speaker"_s &&
                !out.contains(at(t, i, TranscriptRows::speakerNameRole).toString()))
                out << at(t, i, TranscriptRows::speakerNameRole).toString();
        return out;
    };
    // Lee talks nearly all the time: the interjection is offered for merging into Lee.
    EXPECT_EQ(bar.suggestionText(),
              u"「\u2068说话人 3\u2069」只说了几句很短的话，可能是「\u2068Lee\u2069」自己离麦克风远时说的（比如「稍等」「不好意思」）。"_s);
    EXPECT_EQ(bar.suggestionMerge(), u"合并到「\u2068Lee\u2069」"_s);

    // The interjection merged as offered.
    bar.mergeSuggestion();
    ASSERT_TRUE(waitFor([&] { return labels() == QStringList{u"Lee"_s, u"说话人 2"_s}; })) << labels().join(u',').toStdString();
    EXPECT_TRUE(bar.suggestionText().isEmpty());

    t.renameSpeaker(u"B"_s);
    EXPECT_TRUE(bar.renaming());
    EXPECT_EQ(bar.speakerName(), QString());
    bar.setSpeakerName(u" Sam "_s);
    bar.saveRename();
    EXPECT_FALSE(bar.renaming());
    ASSERT_TRUE(waitFor([&] { return labels().contains(u"Sam"_s); }));
    // Spaces only: the name goes, the default label is back.
    t.renameSpeaker(u"B"_s);
    EXPECT_EQ(bar.speakerName(), u"Sam"_s);
    bar.setSpeakerName(u"  "_s);
    bar.saveRename();
    ASSERT_TRUE(waitFor([&] { return labels() == QStringList{u"Lee"_s, u"说话人 2"_s}; }));

    // The listener merged by hand.
    const QVariantList others = t.speakerMenu(u"B"_s).value(u"others"_s).toList();
    ASSERT_EQ(others.size(), 1);
    EXPECT_EQ(others[0].toMap().value(u"name"_s), u"Lee"_s);
    t.mergeSpeaker(u"B"_s, u"A"_s);
    ASSERT_TRUE(waitFor([&] { return labels().isEmpty(); }));  // one speaker: no labels

    // One paragraph was someone else after all.
    const double start = readable()[30].start;
    t.fixSpeaker(start, QString());
    ASSERT_TRUE(waitFor([&] { return labels().size() == 2; }));
    EXPECT_EQ(model->speakerFile(meta.id)->fixes.size(), 1);
    // "不是 Lee": the name is gone.
    t.notThem(u"A"_s);
    ASSERT_TRUE(waitFor([&] { return !labels().contains(u"Lee"_s); }));
}

TEST_F(TranscriptTabTest, TheActionBarCopiesAsksMarksAndSeedsTheReplaceSheet)
{
    TranscriptTab& t = open(false);
    const auto p = readable()[2];
    t.copyParagraph(2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"["_s + Transcript::clock(p.start) + u"] "_s + p.text);

    QSignalSpy asked(&t, &TranscriptTab::askRequested);
    t.askParagraph(2);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].toString(), Transcript::clock(p.start) + u" 这段："_s);

    t.markParagraph(2);
    ASSERT_TRUE(waitFor([&] { return t.data().marks.size() == 6; }));
    t.markParagraph(2);  // within a second of a stored mark: none added
    settle();
    EXPECT_EQ(library().marks(meta.id).size(), 6u);

    struct Case {
        QString selected, seed;
    };
    const Case seeds[] = {{u" new ral "_s, u"new ral"_s}, {QString(31, u'x'), QString()}, {QString(), QString()}};
    for (const Case& c : seeds) {
        t.fixParagraph(c.selected);
        EXPECT_TRUE(page->replacing());
        EXPECT_TRUE(t.replaceSheet()->isOpen());
        EXPECT_EQ(t.replaceSheet()->find(), c.seed);
        t.replaceSheet()->cancel();
        EXPECT_FALSE(page->replacing());
    }
    // From the toolbar the sheet starts empty, whatever is selected.
    t.toolbar()->openReplace();
    EXPECT_EQ(t.replaceSheet()->find(), QString());

    // While a job runs the bar is not offered; while this recording records, marking is not.
    recorder->setCurrent(meta);
    recorder->setPhase(Recorder::Phase::recording);
    ASSERT_TRUE(waitFor([&] { return !t.canMark(); }));
    EXPECT_FALSE(t.canEdit());
}

TEST_F(TranscriptTabTest, MarkRowsPlayEditAndDelete)
{
    TranscriptTab& t = open();
    t.editMarkNote(1800);
    EXPECT_TRUE(t.markNoteOpen());
    EXPECT_EQ(t.markNote(), u"a line to quote"_s);
    EXPECT_EQ(t.markNoteMessage(), u"标记在 30:00"_s);
    t.setMarkNote(u"the best line"_s);
    t.saveMarkNote();
    EXPECT_FALSE(t.markNoteOpen());
    ASSERT_TRUE(waitFor([&] { return library().marks(meta.id)[2].note == u"the best line"_s; }));

    QStringList disabled;
    for (const QVariant& v : t.markKinds(u"key"_s))
        if (v.toMap().value(u"current"_s).toBool())
            disabled << v.toMap().value(u"label"_s).toString();
    EXPECT_EQ(disabled, QStringList{u"重点"_s});
    t.setMarkKind(7000, u"question"_s);
    ASSERT_TRUE(waitFor([&] { return library().marks(meta.id)[4].kind == MarkKind::question; }));

    library().saveMarks({{100, u""_s, MarkKind::key}, {100, u"twin"_s, MarkKind::quote}}, meta.id);
    model->reloadSessions();
    ASSERT_TRUE(waitFor([&] { return t.data().marks.size() == 2; }));
    t.deleteMark(100);  // both at that time go
    ASSERT_TRUE(waitFor([&] { return library().marks(meta.id).empty(); }));

    // A mark's play starts ten seconds before it (and the player a second before that).
    t.setFollowing(false);
    t.playMark(60);
    EXPECT_TRUE(page->following());
    EXPECT_EQ(player->clock()->time(), 49);
    t.playMark(4);
    EXPECT_EQ(player->clock()->time(), 0);
}

TEST_F(TranscriptTabTest, TheReplaceSheetChangesTheRecordingWithAndWithoutARule)
{
    TranscriptTab& t = open(false);
    ReplaceSheet& sheet = *t.replaceSheet();
    sheet.setWordCheck([](const QString&) { return false; });

    // Only this recording.
    t.toolbar()->openReplace();
    sheet.setFind(u"Batches"_s);
    EXPECT_EQ(sheet.result(), u"找到 %1 处（英文不分大小写）"_s.arg(model->matchCount(u"batches"_s, meta.id)));
    sheet.setReplacement(u"Mini-batches"_s);
    sheet.setRemember(false);
    sheet.setAddToVocabulary(false);
    sheet.replaceAll();
    EXPECT_FALSE(sheet.isOpen());
    ASSERT_TRUE(waitFor([&] { return readable()[0].text.contains(u"Mini-batches"_s) || readable()[1].text.contains(u"Mini-batches"_s) ||
                                     readable()[2].text.contains(u"Mini-batches"_s); }));
    EXPECT_TRUE(model->replacementRules().empty());
    EXPECT_FALSE(model->vocabulary().contains(u"Mini-batches"_s));

    // With the rule: kept for every recording, the term in the vocabulary.
    t.toolbar()->openReplace();
    sheet.setFind(u"gradient"_s);
    sheet.setReplacement(u"slope"_s);
    EXPECT_TRUE(sheet.remember());
    sheet.replaceAll();
    EXPECT_EQ(model->matchCount(u"gradient"_s, meta.id), 0);
    settle();
    ASSERT_EQ(model->replacementRules().size(), 1u);
    EXPECT_TRUE(model->vocabulary().contains(u"slope"_s));
    // Every row that changed is repainted: the find bar counts the new word.
    t.findBar()->openFind(QVariant(u"slope"_s));
    EXPECT_EQ(t.findBar()->hitCount(), counts.gradient);
}

TEST_F(TranscriptTabTest, ARefusedReplacementKeepsTheSheetOpenAndAddsNoRule)
{
    TranscriptTab& t = open(false);
    ReplaceSheet& sheet = *t.replaceSheet();
    sheet.setWordCheck([](const QString&) { return false; });
    t.toolbar()->openReplace();
    sheet.setFind(u"gradient"_s);
    sheet.setReplacement(u"slope"_s);
    recorder->setCurrent(meta);
    recorder->setPhase(Recorder::Phase::recording);
    sheet.replaceAll();
    EXPECT_TRUE(sheet.isOpen());
    EXPECT_FALSE(sheet.error().isEmpty());
    EXPECT_TRUE(model->replacementRules().empty());
    EXPECT_FALSE(model->vocabulary().contains(u"slope"_s));
    EXPECT_GT(model->matchCount(u"gradient"_s, meta.id), 0);

    // Without the rule, nothing is added to the vocabulary either.
    sheet.setRemember(false);
    sheet.replaceAll();
    EXPECT_TRUE(sheet.isOpen());
    EXPECT_FALSE(model->vocabulary().contains(u"slope"_s));
}

TEST_F(TranscriptTabTest, TheTranslationMenuAndItsLines)
{
    TranscriptTab& t = open(false);
    TranscriptTranslationMenu& menu = *t.toolbar()->translation();
    EXPECT_EQ(menu.label(), u"翻译"_s);
    EXPECT_FALSE(menu.hasTranslation());
    menu.prepare();
    QStringList languages;
    for (const QVariant& v : menu.languages())
        languages << v.toMap().value(u"id"_s).toString();
    // An English recording: Chinese first, also in a session without a language of its own.
    EXPECT_EQ(TranscriptTranslationMenu::languageList(u"en"_s, u"C"_s, {u"es"_s}),
              (QStringList{u"zh-Hans"_s, u"es"_s}));
    EXPECT_EQ(TranscriptTranslationMenu::languageList(u"en"_s, u"en-US"_s, {u"es"_s, u"en"_s}),
              (QStringList{u"zh-Hans"_s, u"es"_s}));
    EXPECT_TRUE(languages.contains(u"es"_s));
    EXPECT_FALSE(languages.contains(u"en"_s));

    // A stored translation of some paragraphs: their lines, the rest to translate.
    const auto paragraphs = readable();
    TranscriptTranslation stored{u"es"_s, {}};
    for (size_t i = 0; i < 10; ++i)
        stored.set(u"Traducido %1."_s.arg(i), paragraphs[i]);
    library().saveTranslation(stored, meta.id);
    model->reloadSessions();
    ASSERT_TRUE(waitFor([&] { return menu.hasTranslation(); }));
    EXPECT_EQ(menu.label(), u"译文：西班牙语"_s);
    EXPECT_EQ(countOf(listed(), u"translation"_s), 10);
    EXPECT_EQ(menu.remainingText(), u"翻译剩下的 %1 段 · 西班牙语"_s.arg(paragraphs.size() - 10));
    menu.setShowTranslation(false);
    EXPECT_EQ(countOf(listed(), u"translation"_s), 0);
    menu.setShowTranslation(true);
    t.setShowRaw(true);
    EXPECT_EQ(countOf(listed(), u"translation"_s), 0);
    t.setShowRaw(false);
    // The paragraph being edited shows none.
    t.editParagraph(4);
    EXPECT_EQ(countOf(listed(), u"translation"_s), 9);
    t.editing()->cancel();
    menu.deleteTranslation();
    ASSERT_TRUE(waitFor([&] { return !menu.hasTranslation(); }));
    EXPECT_EQ(countOf(listed(), u"translation"_s), 0);
}

TEST_F(TranscriptTabTest, TheLectureIsTranslatedIntoSpanishThroughApertium)
{
    ORLATCH_NEED(QFile::exists(u"/usr/share/apertium/modes/eng-spa.mode"_s), "apertium-eng-spa");
    TranscriptTab& t = open(false);
    TranscriptToolbar& bar = *t.toolbar();
    TranscriptTranslationMenu& menu = *bar.translation();
    menu.setShowTranslation(false);
    QStringList progress;
    QObject::connect(model.get(), &AppModel::translateJobsChanged, [&] {
        settle();
        if (bar.translating() && (progress.isEmpty() || progress.last() != bar.translatingText()))
            progress << bar.translatingText();
    });
    menu.translateTo(u"es"_s);
    EXPECT_TRUE(page->showTranslation());  // choosing a language shows the lines again
    EXPECT_TRUE(menu.busy());
    ASSERT_TRUE(waitFor([&] { return !model->translateJobs().contains(meta.id); }, 180'000));
    settle();
    EXPECT_EQ(bar.translateError(), QString());
    EXPECT_EQ(progress.value(0), u"正在翻译… 0%"_s);
    EXPECT_GT(progress.size(), 2);
    EXPECT_EQ(menu.label(), u"译文：西班牙语"_s);
    EXPECT_EQ(countOf(listed(), u"translation"_s), counts.paragraphs);
    EXPECT_TRUE(menu.remainingText().isEmpty());
    const auto p = readable()[1];
    const QString spanish = at(t, t.rowOf(p.start) + 1, TranscriptRows::textRole).toString();
    EXPECT_EQ(at(t, t.rowOf(p.start) + 1, TranscriptRows::kindRole), u"translation"_s);
    EXPECT_TRUE(spanish.contains(u"regularización"_s, Qt::CaseInsensitive)) << spanish.toStdString();

    // A paragraph changed by hand loses its line until it is translated again, which the model does by itself.
    t.editParagraph(1);
    t.editing()->setText(u"The cat is on the table."_s);
    t.editing()->save();
    ASSERT_TRUE(waitFor([&] {
        const int row = t.rowOf(p.start);
        return at(t, row + 1, TranscriptRows::kindRole) == u"translation"_s &&
               at(t, row + 1, TranscriptRows::textRole).toString().contains(u"gato"_s);
    }, 60'000));
}

TEST_F(TranscriptTabTest, APairApertiumLacksGoesToTheLocalModelServer)
{
    writeFile(home.path(u"script.json"_s), R"({"reply": ["神经网络从例子里学习。"]})");
    TranscriptTab& t = open(false);
    TranscriptTranslationMenu& menu = *t.toolbar()->translation();
    menu.translateTo(u"zh-Hans"_s);
    ASSERT_TRUE(waitFor([&] { return !model->translateJobs().contains(meta.id); }, 240'000));
    settle();
    EXPECT_EQ(t.toolbar()->translateError(), QString());
    EXPECT_EQ(menu.label(), u"译文：中文（简体）"_s);
    EXPECT_EQ(countOf(listed(), u"translation"_s), counts.paragraphs);
    EXPECT_EQ(at(t, t.rowOf(readable()[0].start) + 1, TranscriptRows::textRole).toString(),
              u"神经网络从例子里学习。"_s);

    // A pair neither has: the toolbar says how to get it.
    menu.translateTo(u"ca"_s);
    ASSERT_TRUE(waitFor([&] { return !t.toolbar()->translateError().isEmpty(); }, 30'000));
    EXPECT_TRUE(t.toolbar()->translateError().contains(u"sudo apt install apertium-eng-cat"_s))
        << t.toolbar()->translateError().toStdString();
}

class UnproofreadLecture : public TranscriptFixture {
protected:
    bool proofread() const override { return false; }
};

TEST_F(UnproofreadLecture, TheProofreadingJobRewritesParagraphsInPlace)
{
    TranscriptTab& t = open(false);
    TranscriptToolbar& bar = *t.toolbar();
    EXPECT_FALSE(bar.choiceShown());  // nothing proofread yet: no raw/proofread switch
    EXPECT_TRUE(bar.proofreadShown());
    const double start = readable()[0].start;
    EXPECT_TRUE(at(t, t.rowOf(start), TranscriptRows::textRole).toString().contains(u"new ral"_s));

    QSignalSpy reset(t.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(t.rows(), &QAbstractItemModel::rowsRemoved);
    bool sawJob = false;
    QObject::connect(model.get(), &AppModel::jobsChanged, [&] {
        if (model->jobs().contains(meta.id)) {
            settle();
            sawJob = sawJob || (bar.jobShown() && !t.canEdit() && t.jobRunning());
        }
    });
    bar.proofread();
    ASSERT_TRUE(waitFor([&] { return model->jobs().contains(meta.id); }));
    ASSERT_TRUE(waitFor([&] { return !model->jobs().contains(meta.id); }, 120'000));
    settle();
    EXPECT_TRUE(sawJob);
    EXPECT_TRUE(bar.choiceShown());
    EXPECT_FALSE(bar.proofreadShown());
    EXPECT_TRUE(at(t, t.rowOf(start), TranscriptRows::textRole).toString().contains(u"neural"_s));
    EXPECT_EQ(reset.size(), 0);    // rows were repainted where they stand
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(countOf(listed(), u"paragraph"_s), counts.paragraphs);
}

TEST_F(TranscriptTabTest, TheListFollowsThePlaybackUntilTheUserScrolls)
{
    ORLATCH_NEED(canPlay(), "pulseaudio and ffmpeg");
    TranscriptTab& t = open();
    ASSERT_TRUE(t.playable());
    const auto paragraphs = readable();
    QSignalSpy follows(&t, &TranscriptTab::followRequested);
    QSignalSpy scrolls(&t, &TranscriptTab::scrollRequested);

    // Playing from paragraph 50 starts a second early, in paragraph 49, then reaches 50.
    t.playParagraph(paragraphs[50].start);
    ASSERT_TRUE(waitFor([&] { return !follows.isEmpty(); }));
    EXPECT_EQ(follows[0][0].toDouble(), paragraphs[49].start);
    ASSERT_TRUE(waitFor([&] { return follows.last()[0].toDouble() == paragraphs[50].start; }));
    EXPECT_EQ(page->followTarget(), paragraphs[50].start);
    EXPECT_FALSE(t.backShown());

    // Scrolling by hand stops following and offers the way back.
    t.userScrolled();
    EXPECT_TRUE(t.backShown());
    player->seek(paragraphs[80].start + 0.5);
    const qsizetype before = follows.size();
    ASSERT_TRUE(waitFor([&] { return player->clock()->time() > paragraphs[80].start + 0.6; }));
    EXPECT_EQ(follows.size(), before);
    t.backToPlaying();
    EXPECT_TRUE(page->following());
    EXPECT_FALSE(t.backShown());
    EXPECT_FALSE(page->followTarget());
    EXPECT_EQ(scrolls.last()[0].toDouble(), paragraphs[80].start);

    // Paused, the button goes; another tab follows nothing; back on the transcript it follows again.
    t.userScrolled();
    player->pause();
    ASSERT_TRUE(waitFor([&] { return !t.backShown(); }));
    t.setTab(u"summary"_s);
    player->play(paragraphs[120].start);
    ASSERT_TRUE(waitFor([&] { return player->playing() && player->clock()->time() > paragraphs[120].start - 0.5; }));
    EXPECT_EQ(follows.size(), before);
    t.setTab(u"transcript"_s);
    EXPECT_TRUE(page->following());
    ASSERT_TRUE(waitFor([&] { return follows.last()[0].toDouble() == paragraphs[120].start; }));
    player->pause();
}

TEST_F(TranscriptTabTest, TheSourceCardOpensTheParagraphOfTheTextShown)
{
    // The third paragraph merged by hand with the fourth: the two lists differ there.
    TranscriptTab& t = open(false);
    const auto raws = raw();
    t.editParagraph(2);
    t.editing()->mergeNext();
    ASSERT_TRUE(waitFor([&] { return readable().size() == raws.size() - 1; }));
    ASSERT_EQ(readable()[2].start, raws[2].start);
    QSignalSpy scrolls(&t, &TranscriptTab::scrollRequested);
    const double moment = raws[3].start + 1;  // in the merged paragraph, the fourth raw one

    for (const bool showRaw : {false, true}) {
        t.setShowRaw(showRaw);
        page->setTab(SessionPane::Tab::summary);
        page->setSource(moment);
        page->sourceCard()->openInTranscript();
        EXPECT_TRUE(t.tabShown());
        ASSERT_EQ(scrolls.size(), 1) << showRaw;
        EXPECT_EQ(scrolls.takeFirst().at(0).toDouble(), showRaw ? raws[3].start : raws[2].start) << showRaw;
        EXPECT_GE(t.rowOf(showRaw ? raws[3].start : raws[2].start), 0);
    }
}

TEST_F(TranscriptTabTest, APendingFindOpensTheBarOnlyWhenTheShownTextHoldsTheQuery)
{
    TranscriptTab& t = open(false);
    page->shown();  // the page on screen takes the requests for its recording
    struct Case {
        QString id;
        QString query;
        bool opens;
        bool leftPending;
    };
    const std::vector<Case> cases = {
        {meta.id, u"Gradient"_s, true, false},
        {meta.id, u"zebra"_s, false, false},
        {u"another"_s, u"gradient"_s, false, true},
    };
    for (const Case& c : cases) {
        t.findBar()->close();
        page->setTab(SessionPane::Tab::summary);
        model->setPendingFind(AppModel::FindRequest{c.id, c.query});
        EXPECT_EQ(t.findBar()->isOpen(), c.opens) << c.query.toStdString();
        EXPECT_EQ(model->pendingFind().has_value(), c.leftPending) << c.query.toStdString();
        if (c.opens) {
            EXPECT_EQ(t.findBar()->query(), c.query);
            EXPECT_TRUE(t.tabShown());
            EXPECT_EQ(t.findBar()->hitCount(), counts.gradient);
        }
        model->setPendingFind(std::nullopt);
    }
}
