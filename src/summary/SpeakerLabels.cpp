#include "summary/SpeakerLabels.h"

#include "aitools/Speakers.h"

using namespace Qt::StringLiterals;

namespace Speakers {

std::vector<TranscriptParagraph> labelledDefault(const std::vector<TranscriptParagraph>& paragraphs,
                                                 const std::optional<SpeakerFile>& file, bool english)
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
        if (it == ids.end())
            continue;
        if (it->second == last && run < 15) {
            ++run;
            continue;
        }
        last = it->second;
        run = 1;
        p.text = displayName(it->second, *file, speakers, english) + (english ? u": "_s : u"："_s) + p.text;
    }
    return out;
}

}  // namespace Speakers
