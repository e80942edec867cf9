#pragma once

#include "recording/AudioCapture.h"
#include "recording/Resampler.h"
#include "support/Await.h"

#include <QCoreApplication>

#include <functional>

// Drains a running capture as the recorder would and keeps what came, in the recording format.
class CaptureHarness {
public:
    explicit CaptureHarness(AudioCapture& capture) : capture_(capture) {}

    // Drains until `seconds` of sound have come (false when they did not in time).
    bool collect(double seconds, const std::function<void()>& meanwhile = {})
    {
        const auto wanted = size_t(seconds * capture_.sampleRate());
        return waitUntil([&] {
            drain();
            if (meanwhile)
                meanwhile();
            return captured_.size() >= wanted;
        });
    }
    void drain()
    {
        const auto samples = capture_.fifo().drain();
        captured_.insert(captured_.end(), samples.begin(), samples.end());
    }
    SpeechBuffer recording()
    {
        auto resampler = Resampler::make(capture_.sampleRate());
        if (!resampler)
            return {};
        return resampler->convert(captured_).value_or(SpeechBuffer{});
    }
    double seconds() const { return double(captured_.size()) / capture_.sampleRate(); }

private:
    AudioCapture& capture_;
    std::vector<float> captured_;
};
