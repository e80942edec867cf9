#pragma once

#include "library/SpeakerFile.h"
#include "library/TranscriptParagraph.h"

#include <optional>
#include <vector>

namespace Speakers {

// With more than one speaker, a paragraph starts with the speaker's name and a
// colon (": " in English, "：" otherwise) where the speaker changes and again
// after 15 paragraphs of the same speaker; otherwise the paragraphs as they are.
// The general form: the name in bold ("**name**" before the colon) when `boldNames`; again
// every `repeatEvery` paragraphs of one speaker unless `onlyOnChange`.
std::vector<TranscriptParagraph> labelled(const std::vector<TranscriptParagraph>& paragraphs,
                                          const std::optional<SpeakerFile>& file, bool english, bool boldNames,
                                          int repeatEvery, bool onlyOnChange);
std::vector<TranscriptParagraph> labelledDefault(const std::vector<TranscriptParagraph>& paragraphs,
                                                 const std::optional<SpeakerFile>& file, bool english);

}  // namespace Speakers
