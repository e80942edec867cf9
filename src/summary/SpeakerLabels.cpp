/*
 * Puts speaker names in front of transcript paragraphs. Each paragraph finds its speaker through
 * its start time, and a running count decides when the same name is written again. The input comes
 * back unchanged when there is no speaker file or only one speaker.
 */
#include "summary/SpeakerLabels.h"

#include "aitools/Speakers.h"

using namespace Qt::StringLiterals;

namespace Speakers {

std::vector<TranscriptParagraph> labelledDefault(const std::vector<TranscriptParagraph>& paragraphs,
                                                 const std::optional<SpeakerFile>& file, bool english)
{
    return labelled(paragraphs, file, english, false, 15, false);
}

std::vector<TranscriptParagraph> labelled(const std::vector<TranscriptParagraph>& paragraphs,
                                          const std::optional<SpeakerFile>& file, bool english, bool boldNames,
                                          int repeatEvery, bool onlyOnChange)
{
    if (!file)
        return paragraphs;
    const std::map<double, QString> ids = speakerIDs(paragraphs, *file);
    const QStringList speakers = order(paragraphs, ids);
    if (!hasSeveral(speakers))
        return paragraphs;
    std::vector<TranscriptParagraph> out = paragraphs;
    QString last;
    int run = 0;
    for (TranscriptParagraph& p : out) {
        const auto it = ids.find(p.start);
        // A paragraph without a known speaker keeps its text and leaves `last` and `run` alone, so
        // it does not break a run.
        if (it == ids.end())
            continue;
        // With `repeatEvery` 15 the named paragraph sets `run` to 1, the next 14 raise it to 15,
        // and the 16th gets the name again.
        if (it->second == last && (onlyOnChange || run < repeatEvery)) {
            ++run;
            continue;
        }
        last = it->second;
        run = 1;
        const QString name = displayName(it->second, *file, speakers, english);
        p.text = (boldNames ? u"**"_s + name + u"**"_s : name) + (english ? u": "_s : u"："_s) + p.text;
    }
    return out;
}

}  // namespace Speakers
