#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <vector>

// One known voice: a person's name and the voice vector learned for it.
struct VoiceProfile {
    QUuid id;
    QString name;
    std::vector<float> voice;  // unit length
    qint64 samples = 0;        // how many recordings it was learned from
    QDateTime updated;

    bool operator==(const VoiceProfile&) const = default;
};

// The voice book, voices.json at the data root: a compact JSON array of profiles,
// dates as seconds since 2001-01-01 UTC.
namespace VoiceBook {

QString fileURL();  // in the data root as it is now
QString fileURL(const QString& dataRoot);

// Every key is required; any fault makes the whole book empty.
std::vector<VoiceProfile> load(const QString& path);

}  // namespace VoiceBook
