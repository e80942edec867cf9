#pragma once

#include <QString>

#include <algorithm>
#include <cstddef>
#include <vector>

// Speech for sound tests, made with espeak-ng (voice en-us+f2) and converted
// by sox to 16 kHz, one channel, 16-bit: a WAV file to play and its samples.
struct Speech {
    static constexpr double lead = 0.3;  // seconds of silence before the voice
    QString wav;
    std::vector<qint16> samples;  // the whole file
    double seconds() const { return double(samples.size()) / 16000.0; }
    // The samples from the voice on: what a recording that starts as the
    // player starts is sure to hold whole.
    std::vector<qint16> voice() const
    {
        const auto skip = std::min(samples.size(), size_t(lead * 16000));
        return {samples.begin() + std::ptrdiff_t(skip), samples.end()};
    }
};

Speech makeSpeech(const QString& folder, const QString& name, const QString& text);  // throws std::runtime_error
bool speechToolsAvailable();

// Normalised cross-correlation of `needle` against every place in `haystack`
// where it fits whole: the best score (1 = the same sound) and where it is.
struct Match {
    double score = 0;
    qint64 offset = -1;
};
Match bestMatch(const std::vector<float>& haystack, const std::vector<float>& needle);
Match bestMatch(const std::vector<qint16>& haystack, const std::vector<qint16>& needle);
std::vector<float> toFloat(const std::vector<qint16>& samples);
