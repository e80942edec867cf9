#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

// Short-time voice features of 16 kHz mono sound: one frame every 10 ms over a
// 25 ms window, each with its log energy, its mel cepstrum (c1 … c20; c0 is
// left out, loudness says nothing about who speaks) and its pitch. The
// recording's steady noise (hiss, hum, a fan) is measured in its quietest
// frames; a second cepstrum reads the spectrum's envelope (the voice's harmonics
// averaged out, so that its pitch moves it little) and has the noise taken off
// the mel spectrum first, so that bands the noise fills say the same of every
// voice there. The plain cepstrum describes voices across recordings, the clean
// one tells them apart in one.
namespace VoiceFeatures {

inline constexpr int sampleRate = 16000;
inline constexpr int hop = 160;    // 10 ms
inline constexpr int window = 400; // 25 ms
inline constexpr int dimensions = 20;
inline constexpr double frameSeconds = double(hop) / sampleRate;

struct Frames {
    std::vector<float> energy;   // dB below full scale, one per frame
    std::vector<float> cepstrum; // dimensions floats per frame, frame after frame
    std::vector<float> clean;    // the same with the steady noise taken off first
    std::vector<float> pitch;    // log2 of the fundamental in Hz; 0 where the frame is not voiced
    float noiseFloor = -100;     // dB below full scale: the energy of the quietest frames
    std::size_t count() const { return energy.size(); }
    const float* at(std::size_t frame) const { return cepstrum.data() + frame * dimensions; }
    const float* cleanAt(std::size_t frame) const { return clean.data() + frame * dimensions; }
};

// Samples as floats in −1 … 1. `progress` (may be empty) gets the share done.
// With `wanted` (frame ranges [first, last)), only those frames get a cepstrum
// and a pitch; the others keep zeros. Every frame gets its energy.
using Range = std::pair<std::size_t, std::size_t>;

// The value `share` (0 … 1) of the way up the sorted values; 0 when there are none.
float percentile(std::vector<float> values, double share);
Frames compute(const std::vector<float>& samples, const std::function<void(double)>& progress = {},
               const std::vector<Range>* wanted = nullptr);

} // namespace VoiceFeatures
