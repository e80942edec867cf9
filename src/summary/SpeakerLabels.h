#pragma once

#include "library/SpeakerFile.h"
#include "library/TranscriptParagraph.h"

#include <optional>
#include <vector>

namespace Speakers {

// With more than one speaker, a paragraph starts with the speaker's name and a
// colon (": " in English, "：" otherwise) where the speaker changes and again
// after 15 paragraphs of the same speaker; otherwise the paragraphs as they are.
std::vector<TranscriptParagraph> labelledDefault(const std::vector<TranscriptParagraph>& paragraphs,
                                                 const std::optional<SpeakerFile>& file, bool english);

}  // namespace Speakers
