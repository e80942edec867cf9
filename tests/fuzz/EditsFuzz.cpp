// edits.json, the hand edits of a transcript: the store's reader and writer, and the
// edits applied to the paragraphs they are pinned to.
#include "Library.h"

#include "library/TranscriptEdits.h"

using namespace Qt::StringLiterals;
using namespace FuzzLibrary;

namespace {

std::vector<TranscriptParagraph> paragraphs()
{
    std::vector<TranscriptParagraph> out;
    for (double at : times)
        out.push_back({at, at + 1, u"paragraph at "_s + QString::number(at)});
    return out;
}

}  // namespace

void Fuzz::one(QByteArrayView data)
{
    if (!isJson(data))
        return;
    const QString file = put(u"edits.json"_s, data);
    roundTrip(
        file, [] { return std::optional(store().edits(id)); },
        [](const std::vector<ParagraphEdit>& edits) { store().saveEdits(edits, id); });
    // What the transcript view does with them.
    const auto edited = Transcript::applyEdits(paragraphs(), store().edits(id));
    check(edited.size() <= paragraphs().size(), "edits made paragraphs");
}

void Fuzz::seeds(Seeds& out)
{
    const std::vector<TranscriptParagraph> list = paragraphs();
    TranscriptEdits edits;
    for (const QString& text : canaries())
        edits.setText(text, list[0].start, list);
    edits.deleteParagraph(list[1].start, list);
    edits.mergeNext(list[2].text, list[3].text, list, list[2].start, list[3].start);
    store().saveEdits(edits.edits, id);
    out.addFile(store().editsURL(id));
    for (const QString& text : canaries()) {
        TranscriptEdits one;
        one.setText(text, list[4].start, list);
        store().saveEdits(one.edits, id);
        out.addFile(store().editsURL(id));
    }
}
