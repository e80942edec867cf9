#pragma once

#include "library/Mark.h"
#include "library/TranscriptParagraph.h"

#include <QString>

#include <map>
#include <vector>

// What the listener gave the recording as prompt material: the outline typed or
// pasted beforehand, and the marks set while recording. `english` picks the
// English prompt set (every writing language but Simplified and Traditional Chinese).
namespace Outline {

// The trimmed outline (its first 6000 characters) under its intro, then two line
// feeds; empty when nothing is left.
QString section(const QString& outline, bool english);

}  // namespace Outline

namespace Marks {

std::vector<Mark> sorted(const std::vector<Mark>& marks);  // by time, equal times kept in order
// The marks at `from` ≤ time ≤ `to`, by time.
std::vector<Mark> within(const std::vector<Mark>& marks, double from, double to);
// "[HH:MM:SS]（金句） note" or "[HH:MM:SS] (Quote) note"; "（没写笔记）" / " (no note)" without a note.
QString promptLine(const Mark& mark, bool english);
// The marks of the whole recording with what to write about them; empty without marks.
QString section(const std::vector<Mark>& marks, bool english);
// The marks of one part of a long recording, to be covered in more detail; empty without marks.
QString partSection(const std::vector<Mark>& marks, bool english);
// Paragraph index → the marks shown beside it, in time order: the last paragraph
// starting at or before the mark, else the first.
std::map<size_t, std::vector<Mark>> byParagraph(const std::vector<Mark>& marks,
                                                const std::vector<TranscriptParagraph>& paragraphs);
// "## 我的标记" (in the interface language) and one line per mark, for notes and exports; empty without marks.
QString markdown(const std::vector<Mark>& marks);

}  // namespace Marks
