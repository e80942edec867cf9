#pragma once

#include <array>
#include <map>
#include <vector>

// Lines up separate mono streams that run on their own clocks so they can be
// mixed frame by frame. A stream's place is its own sample count: each queues
// what it delivered, and the output advances as far as every stream that is
// still delivering can follow, so a delivery that comes late but complete
// only makes the others wait. A stream that has delivered nothing for `stall`
// seconds and has nothing queued no longer holds the others back: its share is
// silence. If what it then delivers covers that time (it was only late), the
// part the silence stood for is dropped and it keeps its place; if it really
// stopped, its sound meets the output where the output stands.
//
// One stream may lead: its samples go out one for one, and every other stream
// is resampled by a ratio that follows its clock against the leader's (from
// sample counts against arrival time, slowly), so the two drift no further
// apart than they started. A delivery comes late but never early, except the
// first ones after a stream starts, and its lateness jumps by tens of
// milliseconds while other streams start and stop: a stream's timing is the
// low end of its recent deliveries' lateness, which neither one early
// delivery nor a jump for a few seconds moves. Without a leader, a stream that runs ahead (a burst,
// or a faster clock) waits in its queue up to `backlog` frames; beyond that the
// others get silence so that no stream falls further behind.
//
// push and next allocate nothing once every stream has been added.
class StreamAligner {
public:
    StreamAligner(double stallSeconds, int backlogFrames, int blockFrames, int rate);

    int add(double now);      // a new stream; it may take `stall` seconds to deliver its first sound
    void lead(int stream);    // its clock is the output's
    void retire(int stream);  // ended: what it queued still goes out, it holds nothing back
    bool contains(int stream) const { return streams_.count(stream) != 0; }
    // Null samples stand for silence (a gap the server reported); they keep the stream's count.
    void push(int stream, const float* samples, int frames, double now);

    // The next block, at most `blockFrames` long; 0 when nothing is due yet.
    int next(double now);
    // One stream's samples of the last block, silence where it had none.
    const float* block(int stream) const;

    int queued(int stream) const;
    double ratio(int stream) const;  // its frames per output frame

private:
    struct Stream {
        std::vector<float> buffer;  // queued samples are [head, tail)
        size_t head = 0;
        size_t tail = 0;
        double frac = 0;    // read position past head, in frames
        float before = 0;   // the sample just before head, for interpolation
        bool retired = false;
        bool delivered = false;
        double lastDelivery = 0;
        std::vector<float> block;

        // Drift against the leader. A sample's capture time is its count at the rate plus `base`: the
        // low end of its recent deliveries' lateness.
        long long count = 0;     // delivered
        long long consumed = 0;  // read, or dropped for silence that went out in its place
        double base = 0;
        bool based = false;
        std::array<double, 64> lateness{};  // the recent deliveries', a ring
        int latenessCount = 0;
        int latenessNext = 0;
        double ratio = 1;
        double error = 0;  // smoothed, in seconds
        double integral = 0;
        double reference = 0;  // how far apart it and the leader went out when it started
        double referenceTime = 0;
        bool referenced = false;
        double lastTrack = 0;
        bool tracked = false;

        // Silence that went out while it delivered nothing past the stall time.
        long long padded = 0;
        double holeFrom = 0;
        long long holeDelivered = 0;

        int size() const { return int(tail - head); }
        bool resampled() const { return ratio != 1.0 || frac != 0.0; }
    };

    void append(Stream& s, const float* samples, int frames);
    void track(Stream& s, double now);
    void settle(int stream, Stream& s);
    int available(const Stream& s, bool draining) const;
    void fill(Stream& s, int frames);
    bool stalled(const Stream& s, double now) const;

    double stall_;
    int backlog_;
    int blockFrames_;
    int rate_;
    int nextId_ = 1;
    int leader_ = 0;
    std::map<int, Stream> streams_;
    std::vector<float> silence_;
    std::array<double, 64> scratch_{};
};
