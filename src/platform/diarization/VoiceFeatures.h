#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// Short-time voice features of 16 kHz mono sound: one frame every 10 ms over a
// 25 ms window, each with its log energy, its mel cepstrum (c1 … c20; c0 is
// left out, loudness says nothing about who speaks) and its pitch.
namespace VoiceFeatures {

inline constexpr int sampleRate = 16000;
inline constexpr int hop = 160;    // 10 ms
inline constexpr int window = 400; // 25 ms
inline constexpr int dimensions = 20;
inline constexpr double frameSeconds = double(hop) / sampleRate;

struct Frames {
    std::vector<float> energy;   // dB below full scale, one per frame
    std::vector<float> cepstrum; // dimensions floats per frame, frame after frame
    std::vector<float> pitch;    // log2 of the fundamental in Hz; 0 where the frame is not voiced
    std::size_t count() const { return energy.size(); }
    const float* at(std::size_t frame) const { return cepstrum.data() + frame * dimensions; }
};

// Samples as floats in −1 … 1. `progress` (may be empty) gets the share done.
Frames compute(const std::vector<float>& samples, const std::function<void(double)>& progress = {});

} // namespace VoiceFeatures
