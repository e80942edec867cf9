#pragma once

#include "platform/diarization/VoiceFeatures.h"

#include <vector>

// A voice as one unit-length vector: the mean and spread of a speaker's mel
// cepstrum and the mean of its pitch, measured from a fixed reference voice so that two recordings of one
// person point the same way and two people do not.
namespace VoiceVector {

inline constexpr int length = 2 * VoiceFeatures::dimensions + 1;

// Empty when fewer than half a second of frames is given.
std::vector<float> of(const VoiceFeatures::Frames& frames, const std::vector<std::size_t>& which);

// The raw statistics before the reference is taken off (mean, log spread, pitch).
std::vector<double> statistics(const VoiceFeatures::Frames& frames, const std::vector<std::size_t>& which);

} // namespace VoiceVector
