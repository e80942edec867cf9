/*
 * Edits one transcript paragraph at a time. The page holds which paragraph is open and the typed
 * text; only the last error is kept here, and the open paragraph is looked up again by its start
 * time among the shown ones. Saving, deleting, restoring and merging go through changeWithUndo,
 * which closes the editor once the change is stored and otherwise leaves it open with the reason.
 * Stored edits come back when TranscriptTab reads its files again and calls refresh.
 */
#include "ui/session/transcript/TranscriptEditing.h"

#include "library/SessionStore.h"
#include "library/TranscriptSegment.h"
#include "ui/session/transcript/TranscriptTab.h"


TranscriptEditing::TranscriptEditing(TranscriptTab& tab) : QObject(&tab), tab_(tab)
{
    // The editor and the undo offer are the page's: whoever changed them, the views follow.
    SessionPane& page = tab.page();
    connect(&page, &SessionPane::editingChanged, this, [this] {
        // The reason belongs to the editor it was shown in, so it goes when the page's editor
        // changes; fail sets it without touching the editor.
        error_.clear();
        emit changed();
        tab_.refreshRows();
    });
    connect(&page, &SessionPane::editTextChanged, this, &TranscriptEditing::textChanged);
    connect(&page, &SessionPane::undoChanged, this, &TranscriptEditing::undoChanged);
}

bool TranscriptEditing::isOpen() const { return tab_.page().editingStart() && !tab_.page().showRaw() && editedIndex(); }

double TranscriptEditing::start() const { return tab_.page().editingStart().value_or(-1); }

QString TranscriptEditing::text() const { return tab_.page().editText(); }

void TranscriptEditing::setText(const QString& text) { tab_.page().setEditText(text); }

std::optional<size_t> TranscriptEditing::editedIndex() const
{
    const auto& start = tab_.page().editingStart();
    if (!start)
        return std::nullopt;
    const auto& shown = tab_.shown();
    // Comparing doubles exactly works because start(int) handed the page the start of a shown
    // paragraph unchanged.
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].start == *start)
            return i;
    return std::nullopt;
}

bool TranscriptEditing::edited() const
{
    const auto& start = tab_.page().editingStart();
    return start && tab_.data().editedStarts.contains(*start);
}

bool TranscriptEditing::canMergeNext() const
{
    const auto index = editedIndex();
    return index && *index + 1 < tab_.shown().size();
}

void TranscriptEditing::start(int paragraph)
{
    const auto& shown = tab_.shown();
    if (paragraph < 0 || size_t(paragraph) >= shown.size() || !tab_.canEdit())
        return;
    tab_.page().editParagraph(shown[size_t(paragraph)].start, shown[size_t(paragraph)].text);
}

void TranscriptEditing::close() { tab_.page().editParagraph(std::nullopt); }

void TranscriptEditing::fail(const QString& reason)
{
    error_ = reason;
    emit changed();
}

void TranscriptEditing::cancel() { close(); }

void TranscriptEditing::save()
{
    const auto index = editedIndex();
    if (!index)
        return;
    const double start = tab_.shown()[*index].start;
    // Text of nothing but white space, such as two spaces and a line break, counts as empty.
    if (Transcript::trimmedWhiteSpaceAndLineBreaks(tab_.page().editText()).isEmpty()) {
        deleteParagraph();
        return;
    }
    // A saved correction can be taken back like the other changes: it may replace words the
    // user had written by hand before. Not stored: the editor stays with the text as typed.
    const QString text = tab_.page().editText();
    changeWithUndo(tr("已保存这段"), [text, start](TranscriptEdits& edits, const std::vector<TranscriptParagraph>& before) {
        edits.setText(text, start, before);
    });
}

void TranscriptEditing::deleteParagraph()
{
    const auto index = editedIndex();
    if (!index)
        return;
    const double start = tab_.shown()[*index].start;
    changeWithUndo(tr("已删除这段"), [start](TranscriptEdits& edits, const std::vector<TranscriptParagraph>& before) {
        edits.deleteParagraph(start, before);
    });
}

void TranscriptEditing::restore()
{
    const auto index = editedIndex();
    if (!index)
        return;
    const double start = tab_.shown()[*index].start;
    changeWithUndo(tr("已恢复原文"),
                   [start](TranscriptEdits& edits, const std::vector<TranscriptParagraph>&) { edits.restore(start); });
}

void TranscriptEditing::mergeNext()
{
    const auto index = editedIndex();
    if (!index || *index + 1 >= tab_.shown().size())
        return;
    // Copies, not references: storing the change can lead to new data in the tab, and with it
    // another vector behind shown().
    const TranscriptParagraph first = tab_.shown()[*index];
    const TranscriptParagraph next = tab_.shown()[*index + 1];
    const QString typed = tab_.page().editText();
    changeWithUndo(tr("已和下一段合并"), [=](TranscriptEdits& edits, const std::vector<TranscriptParagraph>& before) {
        // Words typed before merging are kept in the merged paragraph.
        if (typed != first.text)
            edits.setText(typed, first.start, before);
        // The edits are applied once more so that the merge starts from the first paragraph as it
        // now reads: with "ab" shown and "abc" typed, the text joined to the next paragraph is
        // "abc".
        const auto current = Transcript::applyEdits(before, edits.edits);
        const auto it = std::find_if(current.begin(), current.end(),
                                     [&](const TranscriptParagraph& p) { return p.start == first.start; });
        // Without a paragraph at that start there is nothing to join, and no merge is added.
        if (it == current.end())
            return;
        edits.mergeNext(it->text, next.text, before, first.start, next.start);
    });
}

bool TranscriptEditing::changeWithUndo(const QString& label, const AppModel::EditChange& change)
{
    // The offer stands only for a change that was stored.
    if (const auto failed = tab_.page().changeEdits(label, [&] { return tab_.model().editTranscript(tab_.id(), change); })) {
        fail(*failed);
        return false;
    }
    // Closing comes last because it drops the typed text's editor, which a failed change still
    // needs.
    close();
    return true;
}

bool TranscriptEditing::undoShown() const
{
    const auto& offer = tab_.page().undoEdits();
    // Comparing with the tab's stored edits hides the bar as soon as another change is stored,
    // since undoing would then take that one back too.
    return offer && offer->after && tab_.tabShown() && *offer->after == tab_.data().edits;
}

QString TranscriptEditing::undoLabel() const
{
    const auto& offer = tab_.page().undoEdits();
    return offer ? offer->label : QString();
}

void TranscriptEditing::undo() { tab_.page().undo(); }

void TranscriptEditing::refresh()
{
    emit undoChanged();
    emit changed();
}
