#pragma once

#include "library/TranscriptParagraph.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One subtitle line on screen, in seconds from the recording's start.
struct SubtitleCue {
    double start = 0;
    double end = 0;
    QString text;

    bool operator==(const SubtitleCue&) const = default;
};

// Paragraphs cut into subtitle lines of readable length, and the SRT and
// WebVTT texts made of them. Pure functions, no state.
namespace Subtitles {

inline constexpr int spacedLineLength = 42;    // text with spaces between words
inline constexpr int unspacedLineLength = 28;  // Chinese, Japanese, Korean …

// Written with spaces between words: a space, and more than twice as many
// other letters as CJK scalars.
bool isSpaced(const QString& text);

// The text cut at punctuation and packed into lines of at most `maxLength`
// user-perceived characters (by default the length its script gets); long
// runs without punctuation are cut at a space or in front of a word.
QStringList lines(const QString& text, std::optional<int> maxLength = std::nullopt);

// Each paragraph's lines, sharing its time in proportion to their lengths: at
// least one second a line, so a short paragraph may overrun its end, but not
// past the next paragraph's start. Cue times never go backwards: a paragraph
// that overlaps the one before starts where that one's cues end.
std::vector<SubtitleCue> cues(const std::vector<TranscriptParagraph>& paragraphs);
// The same cues, one list for each paragraph (empty for one without text).
std::vector<std::vector<SubtitleCue>> cueGroups(const std::vector<TranscriptParagraph>& paragraphs);

// "HH:MM:SS" + separator + "mmm"; hours take more digits when needed.
QString stamp(double seconds, const QString& separator);

// `offset` is taken off every time; cues that end before it are left out.
// Texts are written so that a reader shows them as they are: blank lines
// inside a cue are dropped (one would end it), WebVTT escapes "&", "<" and
// ">", and an invisible word joiner keeps what SRT readers take for a tag, a
// timing or a player override text.
QString srt(const std::vector<TranscriptParagraph>& paragraphs, double offset = 0);
QString vtt(const std::vector<TranscriptParagraph>& paragraphs, double offset = 0);
// The same for ready-made cues.
QString srtFromCues(const std::vector<SubtitleCue>& cues, double offset = 0);
QString vttFromCues(const std::vector<SubtitleCue>& cues, double offset = 0);

// The cue on screen at `time` (ends exclusive); `cues` ordered by start.
std::optional<SubtitleCue> cue(double time, const std::vector<SubtitleCue>& cues);

}  // namespace Subtitles
