#pragma once

#include <QString>

#include <functional>
#include <map>
#include <utility>
#include <vector>

// A classical speaker separation of 16 kHz mono sound. Speech is found on the
// frames' energy against the recording's own noise floor, each pause longer
// than a breath its own boundary. The speech is cut into windows of about 2 s
// (short stretches a short pause apart, as a voice's syllables are in noise,
// make one), each described by the mean of its mel cepstrum (the steady noise
// taken off the spectrum first, then normalised over the recording) and its
// pitch; the
// windows are whitened by how much one voice varies from one window to the
// next (measured on neighbouring windows). The number of speakers comes from
// two rules that hold whatever the loudness, the noise or the length: windows
// merge bottom-up (Ward) while a merge costs less than an information
// criterion's price of one more cluster, then clusters merge while their
// windows are less apart than one voice's windows cut in two would be
// (Fisher's ratio, also with what their difference in pitch explains taken
// off: an acted voice, low here and high there, is one), unless the speech
// shows them apart for sure. A model of
// each speaker's frames (a Gaussian mixture) then labels every tenth of a
// second (Viterbi), a change of speaker costing far less at a pause than
// inside speech, so that short replies keep their own label; the speakers are
// checked once more on those labels. A speaker needs a share of the speech,
// unless their windows come in turns of their own (fewer runs of consecutive
// windows than chance would give) or lie far in pitch from every speaker's
// (a woman's few words in a man's talk): one who says a few seconds in a long
// talk is kept, a voice's scattered fragments are not. A speaker's turn goes on
// over a pause shorter than half a second. Needs no model files.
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
        // Speech: frames this far above the noise floor, as a share of the way from the
        // floor to the loud speech, held within the two bounds (dB).
        double speechShare = 0.2;
        double leastAboveFloor = 4;
        double mostAboveFloor = 20;
        double holdShare = 0.35; // speech goes on while above this share of the threshold over the floor
        double bridge = 0.2;     // seconds; shorter gaps inside speech are closed
        // Clustering.
        double windowSeconds = 2.0;
        double joinPause = 0.4;       // seconds; short regions this little apart make one window
        double penalty = 3.0;         // price of a cluster, × dimensions × log(windows)
        double separation = 6.0;      // clusters less apart than this (Fisher's ratio) are one speaker
        double sure = 3.0;            // … unless their merge costs this many prices of a cluster
        double evidence = 60;         // windows of a cluster that count at most towards that cost
        double shortestSpeaker = 2.0; // seconds; a cluster with less speech is no speaker
        double speakerShare = 0.03;   // … nor one with a smaller share of the speech,
        double turnsLevel = 0.05;     // unless its windows fall in so few runs with this chance at most
        double farPitch = 0.5;        // … or lie this far (octaves) in pitch from every speaker's
        // Labelling: the log-likelihood a change of speaker must win.
        double switchInside = 80;
        double switchAtPause = 8;
        int components = 16; // of each speaker's mixture
        // Turns: one speaker's speech this little apart (seconds) is one turn.
        double turnPause = 0.5;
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
