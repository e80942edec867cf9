#pragma once

#include <QString>

#include <functional>
#include <map>
#include <utility>
#include <vector>

// A classical speaker separation of 16 kHz mono sound: speech detection on the
// frames' energy; 2 s windows described by voice vectors (mel-cepstral
// statistics and pitch); average-linkage clustering of the windows, cut where
// the closest clusters are less alike than one voice's windows are, then
// clusters whose whole voices match merged, which together find the number of
// speakers; outlier clusters dropped; and a Viterbi re-segmentation over
// quarter-second steps that smooths the turn edges. Needs no model files.
class SpeakerSeparator {
public:
    struct Segment {
        QString speaker; // "S1", "S2", … in order of first speech
        float start = 0; // seconds
        float end = 0;
    };
    struct Result {
        std::vector<Segment> segments;                // in time order
        std::map<QString, std::vector<float>> voices; // unit length, one a speaker
    };
    struct Tuning {
        double alike = 0.6;           // average window similarity above which two clusters are one speaker
        double sameVoice = 0.7;       // similarity of two clusters' whole voices that makes them one
        double smallestShare = 0.05;  // of the windows; a smaller cluster is an outlier, not a speaker
        double shortestSpeaker = 2.0; // seconds; so is a cluster with less speech
        double speakerShare = 0.2;    // after re-segmentation a speaker has this share of the speech
        double speakerSeconds = 30;   // … or this much of it
        double switchCost = 1;        // summed similarity a speaker change must win
    };

    static constexpr int sampleRate = 16000;

    SpeakerSeparator() = default;
    explicit SpeakerSeparator(Tuning tuning) : tuning_(tuning) {}

    // `progress` (may be empty) gets (units done, units in total) from the calling thread.
    Result separate(const std::vector<float>& samples,
                    const std::function<void(int done, int total)>& progress = {}) const;

    // One voice vector per span (start, end in seconds), in span order; a span
    // with no speech in it gets an empty vector.
    std::vector<std::vector<float>> embed(const std::vector<float>& samples,
                                          const std::vector<std::pair<double, double>>& spans) const;

private:
    Tuning tuning_;
};
