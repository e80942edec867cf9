#pragma once

#include "library/SessionMeta.h"
#include "library/SpeakerFile.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QUuid>

#include <vector>

// One known voice: a person's name and the voice vector learned for it.
struct VoiceProfile {
    QUuid id;
    QString name;             // as last typed, trimmed; compared ignoring case
    std::vector<float> voice; // unit length, never empty
    qint64 samples = 0;       // how many recordings it was learned from
    QDateTime updated;        // the last learning

    bool operator==(const VoiceProfile&) const = default;
};

// The voice book: the voices the app recognises across recordings, kept in
// voices.json at the data root as a compact JSON array of profiles (dates as
// seconds since 2001-01-01 UTC). Pure functions over the list; only load()
// and save() touch the disk. Vectors are compared as unit vectors, so the dot
// product is the cosine similarity.
namespace VoiceBook {

inline constexpr float matchThreshold = 0.8f;
inline constexpr float matchMargin = 0.1f;
inline constexpr int learningWeightCap = 10;
inline constexpr double speechTimeFloor = 0.1;
inline constexpr double carryOverShare = 0.5;
inline constexpr double shortestUsableTurn = 1.0;
inline constexpr int spansPerSpeaker = 8;

QString fileURL(); // in the data root as it is now
QString fileURL(const QString& dataRoot);

// Never fails: a missing or unreadable file is an empty book, and one profile
// that does not decode loses only itself.
std::vector<VoiceProfile> load(const QString& path);
// Never fails towards the caller. The file is written owner-only (it holds
// voices), atomically; a file on disk that does not read back whole is first
// kept beside it as "voices-unreadable.json" (then "-2", "-3", …), so that
// what could not be read is not overwritten.
void save(const std::vector<VoiceProfile>& book, const QString& path);

std::vector<float> normalized(const std::vector<float>& v);
// Cosine similarity of the two normalised; −1 when either is unusable or the lengths differ.
float similarity(const std::vector<float>& a, const std::vector<float>& b);
// Speaker id → the profile it is recognised as; each profile names at most one speaker.
QMap<QString, VoiceProfile> match(const QMap<QString, std::vector<float>>& voices,
                                  const std::vector<VoiceProfile>& book);
std::vector<VoiceProfile> learn(std::vector<VoiceProfile> book, const QString& name, const std::vector<float>& voice,
                                const QDateTime& date, const QUuid& id);
std::vector<VoiceProfile> unlearn(std::vector<VoiceProfile> book, const QString& name);
bool nameTaken(const QString& name, const QMap<QString, QString>& names);
// The voice of one speaker, with every raw speaker merged into it.
std::optional<std::vector<float>> voice(const QString& speaker, const SpeakerFile& file);
// New speaker id → the name the earlier file gave to the speaker it overlaps most.
QMap<QString, QString> carryNames(const SpeakerFile& earlier, const std::vector<SpeakerTurn>& turns);
QMap<QString, std::vector<TimeSpan>> longestTurns(const std::vector<SpeakerTurn>& turns, int limit);
std::vector<float> blend(const std::vector<float>& old, const std::vector<float>& fresh, float weight);

} // namespace VoiceBook
