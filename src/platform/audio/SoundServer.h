#pragma once

#include "base/SerialQueue.h"

#include <QString>

#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

struct pa_context;
struct pa_io_event;
struct pa_mainloop;
struct pa_operation;

// A step of talking to the sound server that failed, with the server's error code.
class SoundServerError : public std::runtime_error {
public:
    enum class Step { connect, readDevices, noOutput, noInput, createStream, startStream };

    SoundServerError(Step step, int code, QString reason);

    Step step() const { return step_; }
    int code() const { return code_; }  // the sound server's error number
    const QString& reason() const { return reason_; }

private:
    Step step_;
    int code_;
    QString reason_;
};

// The server's "no such object" (PA_INVALID_INDEX).
inline constexpr quint32 noIndex = quint32(-1);

// A source (sound in) or sink (sound out) of the sound server.
struct SoundDevice {
    quint32 index = 0;
    QString name;         // stable across restarts: the identity of the device
    QString description;  // for people
    int channels = 0;
    int rate = 0;
    bool isMonitor = false;   // a source that carries what a sink plays
    QString monitorSource;    // sinks: the name of the source that carries what it plays
    quint32 monitorIndex = noIndex;  // sinks: that source's index
    quint32 module = noIndex;        // the module that made it
    QString bus;              // "usb", "bluetooth", "pci", … or empty
    QString formFactor;       // "internal", "headset", "webcam", … or empty
    QString activePort;       // the port in use, empty when the device has none
    bool activePortIsHeadphones = false;
};

// A sink input (a client playing) or a source output (a client recording).
struct SoundStream {
    quint32 index = 0;
    quint32 device = 0;   // the sink or source it is connected to
    qint64 pid = -1;      // of the client process, -1 when the client gave none
    QString binary;       // the client's program name as it gave it
    bool corked = false;  // paused
    quint32 module = noIndex;  // the module that owns it (for a client's stream, its protocol's)
    quint32 client = noIndex;  // none for a stream a module made itself
};

struct SoundServerInfo {
    QString defaultSink;
    QString defaultSource;
    int rate = 0;  // the rate the server mixes at
};

// The one connection of this process to the sound server (PulseAudio's protocol,
// also served by PipeWire). Its event loop runs on the serial queue
// "kest.capture.io": sound arrives there and playback's leaves from there, and
// nothing of the server's is touched from any other thread. The connection is
// made on first use and made again after the server went away.
class SoundServer {
public:
    static SoundServer& shared();

    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Queries; each waits for the server's answer. Throw SoundServerError.
    SoundServerInfo info();
    std::vector<SoundDevice> sources();
    std::vector<SoundDevice> sinks();
    std::optional<SoundDevice> source(const QString& name);
    std::optional<SoundDevice> sink(const QString& name);
    std::vector<SoundStream> sinkInputs();
    std::vector<SoundStream> sourceOutputs();

    // What plays and what records right now, asked for without waiting: loop thread only. `done`
    // runs there later, as a task of its own (never inside this call nor a server callback), with
    // the answer, or with none when the server gave none.
    struct Streams {
        std::vector<SoundStream> sinkInputs;
        std::vector<SoundDevice> sinks;
        std::vector<SoundStream> sourceOutputs;
    };
    void askStreams(std::function<void(std::optional<Streams>)> done);
    // The defaults, the sources (monitors among them) and the sinks, asked for the same way.
    struct Devices {
        SoundServerInfo info;
        std::vector<SoundDevice> sources;
        std::vector<SoundDevice> sinks;
    };
    void askDevices(std::function<void(std::optional<Devices>)> done);

    // devices: a sink or source came or went, or the defaults changed (not
    // every volume change); streams: a client's stream came, changed or went;
    // reconnected: a lost connection is back.
    enum class Change { devices, streams, reconnected };
    // Called on the capture thread. A watcher must not wait, nor query the server.
    using Watcher = std::function<void(Change, quint32 index, bool removed)>;
    int watch(Watcher watcher);
    void unwatch(int id);

    // --- For the capture streams of this layer (loop thread only unless said) ---

    SerialQueue& queue() { return queue_; }
    // Any thread: runs `task` on the loop thread soon.
    void post(std::function<void()> task);
    // Any thread: runs `task` on the loop thread and waits for its result (or its exception).
    template <class F>
    auto call(F&& task) -> decltype(task())
    {
        using Result = decltype(task());
        if (queue_.isCurrent())
            return task();
        std::packaged_task<Result()> job(std::forward<F>(task));
        auto result = job.get_future();
        post([&job] { job(); });
        return result.get();
    }
    // The live connection, made now when there is none. Not from inside a server callback.
    pa_context* connected();
    // Runs the loop until the operation is done; throws when the connection
    // breaks or the server does not answer in time. Takes the operation.
    void wait(pa_operation* operation, SoundServerError::Step step);
    // Runs the loop until `done` holds; false when the deadline passed first.
    bool runUntil(const std::function<bool()>& done, int milliseconds = 5000);
    SoundServerError failure(SoundServerError::Step step) const;

private:
    void run();
    void iterate(int timeoutMs);
    void dropContext();
    void contextChanged();
    void announce(Change change, quint32 index, bool removed);
    void scheduleReconnect(int milliseconds);
    template <class T>
    T query(SoundServerError::Step step, const std::function<pa_operation*(pa_context*, T&)>& start);

    pa_mainloop* loop_ = nullptr;
    int wake_ = -1;  // eventfd: tasks are waiting
    pa_io_event* wakeEvent_ = nullptr;
    pa_context* context_ = nullptr;  // loop thread only
    bool reconnectPending_ = false;  // loop thread only

    std::mutex commandsLock_;
    std::vector<std::function<void()>> commands_;
    bool quitting_ = false;

    std::mutex watchersLock_;
    std::map<int, Watcher> watchers_;
    int nextWatcher_ = 1;

    SerialQueue queue_{QStringLiteral("kest.capture.io")};  // last: its thread ends first
};
