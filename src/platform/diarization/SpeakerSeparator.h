#pragma once

#include <QString>

#include <functional>
#include <map>
#include <utility>
#include <vector>

// A classical speaker separation of 16 kHz mono sound: speech detection on the
// frames' energy, mel-cepstral statistics of 2 s windows as voice vectors,
// average-linkage clustering of the windows that stops when the closest
// clusters are less alike than one voice is with itself (so it finds the
// number of speakers), then a Viterbi re-segmentation over quarter-second
// steps that smooths the turn edges. Needs no model files.
class SpeakerSeparator {
public:
    struct Segment {
        QString speaker;  // "S1", "S2", … in order of first speech
        float start = 0;  // seconds
        float end = 0;
    };
    struct Result {
        std::vector<Segment> segments;                    // in time order
        std::map<QString, std::vector<float>> voices;     // unit length, one a speaker
    };
    struct Tuning {
        double alike = 0.4;        // cosine similarity above which two clusters are one speaker
        double switchCost = 5;     // summed similarity a speaker change must win
        double shortestSpeaker = 2.0;  // seconds; a smaller cluster is given to its neighbours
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
