#pragma once

#include <memory>
#include <vector>

// Plays sound faster or slower while keeping its pitch (libavfilter's atempo),
// on interleaved float samples. Output sample k stands for input time k × tempo.
class TempoFilter {
public:
    TempoFilter(int sampleRate, int channels, double tempo);  // throws MediaError
    ~TempoFilter();
    TempoFilter(const TempoFilter&) = delete;
    TempoFilter& operator=(const TempoFilter&) = delete;

    double tempo() const { return tempo_; }
    void push(const float* samples, qsizetype frames);
    void finish();  // the end of the input: what the filter holds comes out
    // Appends the frames the filter has ready; gives how many.
    qsizetype pull(std::vector<float>& out);

private:
    struct Graph;
    std::unique_ptr<Graph> g;
    double tempo_ = 1;
    int channels_ = 1;
};
