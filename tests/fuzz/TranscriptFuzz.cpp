// transcript.jsonl, one segment a line: the store's reader and writer.
#include "Library.h"

using namespace Qt::StringLiterals;
using namespace FuzzLibrary;

// Sends the input through the store's transcript reader and writer. Unlike the JSON files it has
// no isJson test first, since the format is a run of lines and not one document.
void Fuzz::one(QByteArrayView data)
{
    const QString file = put(u"transcript.jsonl"_s, data);
    roundTrip(
        file, [] { return std::optional(store().transcript(id)); },
        [](const std::vector<TranscriptSegment>& segments) { store().saveTranscript(segments, id); });
}

void Fuzz::seeds(Seeds& out)
{
    std::vector<TranscriptSegment> segments;
    double at = 0;
    for (const QString& text : canaries()) {
        segments.push_back({at, at + 2.75, text});
        at += 3.1;
    }
    store().saveTranscript(segments, id);
    out.addFile(store().transcriptURL(id));
    // Adds the segments one by one too, as small seeds of a single line.
    for (const TranscriptSegment& s : segments)
        out.add(s.jsonLine());
}
