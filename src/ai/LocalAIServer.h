#pragma once

#include "ai/LocalAIPlan.h"
#include "ai/ModelSpec.h"
#include "ai/OnDeviceRuntime.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class QProcess;

// One llama-server for one model, started on the first request and shared by
// all requests, held back while a recording runs, stopped when idle. Its
// operations run on the main thread one at a time, interleaving only where one
// of them waits.
class LocalAIServer : public QObject, public OnDeviceRuntime {
    Q_OBJECT

public:
    // The product's waits; tests shorten them. All on the steady clock.
    struct Timing {
        std::chrono::milliseconds holdStep{2000};
        std::chrono::milliseconds healthPoll{500};
        std::chrono::milliseconds healthDeadline{120'000};
        std::chrono::milliseconds idle{
            std::chrono::round<std::chrono::milliseconds>(std::chrono::duration<double>(LocalAIPlan::idleSeconds))};
    };

    explicit LocalAIServer(ModelSpec spec, QObject* parent = nullptr);
    ~LocalAIServer() override;

    static LocalAIServer& chat();
    static LocalAIServer& search();

    const ModelSpec& spec() const { return spec_; }
    void setTiming(const Timing& timing) { timing_ = timing; }

    // While held, new requests wait (in steps); running requests go on.
    void setHold(bool hold) { hold_ = hold; }
    bool isHeld() const { return hold_; }

    QCoro::Task<LocalPlace> acquire(std::function<void()> pastHold = {},
                                    std::function<bool()> cancelled = {}) override;
    void release() override;
    // Ends the process (without waiting for it) and forgets where it was.
    void stop();

    int inFlight() const { return inFlight_; }
    std::optional<qint64> processId() const;  // of the running server
    std::optional<LocalPlace> place() const { return place_; }

    // Ends a server a crash left behind, named by its pid file, only when that
    // process is a llama-server; the pid file goes either way.
    static void killLeftover(const QString& pidFile);
    static void killLeftovers();  // both models' servers, at quit

    // llama-server in libexec/orlatch next to the app's bin folder, else on PATH.
    static std::optional<QString> executable(const QString& appDir);
    static std::optional<QString> executable();

signals:
    void stateChanged();  // started, stopped

private:
    QCoro::Task<LocalPlace> ensureRunning();
    QCoro::Task<LocalPlace> launch();
    bool isRunning() const;
    void retire(QProcess* process);
    void ended(QProcess* process);

    ModelSpec spec_;
    Timing timing_;
    QPointer<QProcess> process_;
    std::optional<LocalPlace> place_;
    int inFlight_ = 0;
    QTimer idleTimer_;
    bool hold_ = false;

    // The start under way, shared by every caller that needs the server meanwhile.
    bool starting_ = false;
    std::optional<LocalPlace> startPlace_;
    std::exception_ptr startError_;

signals:
    void startFinished();
};
