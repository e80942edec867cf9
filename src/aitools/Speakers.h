#pragma once

#include "library/SpeakerFile.h"
#include "library/TranscriptParagraph.h"
#include "library/VoiceLevel.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

// Who speaks each paragraph, in which order speakers are numbered, and their names,
// from a recording's speakers.json. Paragraphs are given in order of start.
namespace Speakers {

// Follows `merged` from id to id until an id has no merge or a cycle closes.
QString resolveMerged(const QString& id, const SpeakerFile& file);
// Paragraph start → effective speaker id: a hand fix of the paragraph's "HH:MM:SS"
// start wins, else the speaker whose turns overlap it longest (ties: the id that
// sorts first). A paragraph no turn overlaps has no entry.
std::map<double, QString> speakerIDs(const std::vector<TranscriptParagraph>& paragraphs,
                                     const SpeakerFile& file);
// The distinct speakers by total paragraph time, longest first; ties: earlier first paragraph.
QStringList order(const std::vector<TranscriptParagraph>& paragraphs, const std::map<double, QString>& ids);
// The file's name for the id, else "Speaker N" / "说话人 N" by its place in the order.
QString displayName(const QString& id, const SpeakerFile& file, const QStringList& order, bool english);
inline bool hasSeveral(const QStringList& order) { return order.size() > 1; }
// The file with its hand fixes moved to the paragraphs of a new transcription:
// each fix goes to the paragraph holding its time (else the one starting nearest),
// the earliest fix of a paragraph wins, keys that are not "H:M:S" are dropped.
SpeakerFile refitFixes(const SpeakerFile& file, const std::vector<TranscriptParagraph>& paragraphs);

// The trimmed name under the raw id; an empty one removes the name.
void rename(const QString& id, const QString& name, SpeakerFile& file);
// Folds the speaker into the target, both followed through earlier merges first.
void merge(const QString& id, const QString& target, SpeakerFile& file);
// Moves the paragraph starting at `start` to the speaker, or to a new one made by
// hand ("P1", "P2", … not yet used by a turn or in `extra`); the speaker used.
QString assignParagraph(double start, const std::optional<QString>& speaker, SpeakerFile& file);
// The speaker heard mainly through the microphone rather than the recorded app
// or system sound (raw turn ids), or none when no speaker clearly is.
std::optional<QString> micSpeaker(const std::vector<SpeakerTurn>& turns, const std::vector<VoiceLevel>& levels);
inline QString meName(bool english) { return english ? QStringLiteral("Me") : QStringLiteral("我"); }

// When one speaker holds at least 85 % of the talk: the other speakers (ascending id, `kept` left
// out) with less than 3 % of it and turns under 3 s on average, each offered for folding into it.
struct MergeSuggestion {
    QString minor;
    QString main;
    bool operator==(const MergeSuggestion&) const = default;
};
std::vector<MergeSuggestion> mergeSuggestions(const SpeakerFile& file);

}  // namespace Speakers
