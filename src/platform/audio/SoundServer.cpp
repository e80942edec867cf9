#include "platform/audio/SoundServer.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

SoundServerError::SoundServerError(Step step, int code, QString reason)
    : std::runtime_error(reason.toStdString()), step_(step), code_(code), reason_(std::move(reason))
{
}

namespace {

constexpr pa_subscription_mask_t interests = pa_subscription_mask_t(
    PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK_INPUT
    | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT | PA_SUBSCRIPTION_MASK_SERVER);

QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

QString property(const pa_proplist* list, const char* key) { return text(pa_proplist_gets(list, key)); }

qint64 pidOf(const pa_proplist* list)
{
    bool ok = false;
    const qint64 pid = property(list, PA_PROP_APPLICATION_PROCESS_ID).toLongLong(&ok);
    return ok && pid > 0 ? pid : -1;
}

template <class Info>
void describePort(SoundDevice& device, const Info* info)
{
    if (!info->active_port)
        return;
    device.activePort = text(info->active_port->name);
#if PA_CHECK_VERSION(14, 0, 0)
    device.activePortIsHeadphones = info->active_port->type == PA_DEVICE_PORT_TYPE_HEADPHONES;
#endif
    if (device.activePort.contains(u"headphone"_s, Qt::CaseInsensitive))
        device.activePortIsHeadphones = true;
}

SoundDevice deviceOf(const pa_source_info* info)
{
    SoundDevice d;
    d.index = info->index;
    d.name = text(info->name);
    d.description = text(info->description);
    d.channels = info->sample_spec.channels;
    d.rate = int(info->sample_spec.rate);
    d.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
    d.module = info->owner_module;
    d.bus = property(info->proplist, PA_PROP_DEVICE_BUS);
    d.formFactor = property(info->proplist, PA_PROP_DEVICE_FORM_FACTOR);
    describePort(d, info);
    return d;
}

SoundDevice deviceOf(const pa_sink_info* info)
{
    SoundDevice d;
    d.index = info->index;
    d.name = text(info->name);
    d.description = text(info->description);
    d.channels = info->sample_spec.channels;
    d.rate = int(info->sample_spec.rate);
    d.monitorSource = text(info->monitor_source_name);
    d.monitorIndex = info->monitor_source;
    d.module = info->owner_module;
    d.bus = property(info->proplist, PA_PROP_DEVICE_BUS);
    d.formFactor = property(info->proplist, PA_PROP_DEVICE_FORM_FACTOR);
    describePort(d, info);
    return d;
}

template <class Info>
void collectDevice(pa_context*, const Info* info, int eol, void* out)
{
    if (eol == 0 && info)
        static_cast<std::vector<SoundDevice>*>(out)->push_back(deviceOf(info));
}

template <class Info>
void collectOneDevice(pa_context*, const Info* info, int eol, void* out)
{
    if (eol == 0 && info)
        *static_cast<std::optional<SoundDevice>*>(out) = deviceOf(info);
}

void collectSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* out)
{
    if (eol != 0 || !info)
        return;
    static_cast<std::vector<SoundStream>*>(out)->push_back(
        {info->index, info->sink, pidOf(info->proplist), property(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY),
         info->corked != 0, info->owner_module, info->client});
}

void collectSourceOutput(pa_context*, const pa_source_output_info* info, int eol, void* out)
{
    if (eol != 0 || !info)
        return;
    static_cast<std::vector<SoundStream>*>(out)->push_back(
        {info->index, info->source, pidOf(info->proplist),
         property(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY), info->corked != 0, info->owner_module, info->client});
}

void collectInfo(pa_context*, const pa_server_info* info, void* out)
{
    if (!info)
        return;
    *static_cast<SoundServerInfo*>(out) = {text(info->default_sink_name), text(info->default_source_name),
                                           int(info->sample_spec.rate)};
}

}  // namespace

SoundServer& SoundServer::shared()
{
    // Never destroyed: captures that outlive static destruction may still stop their streams.
    static SoundServer* server = new SoundServer;
    return *server;
}

SoundServer::SoundServer() : loop_(pa_mainloop_new()), wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    // The loop's own wake-up only reaches a loop that is already polling; a
    // counter of our own also wakes the next poll.
    pa_mainloop_api* api = pa_mainloop_get_api(loop_);
    wakeEvent_ = api->io_new(
        api, wake_, PA_IO_EVENT_INPUT,
        [](pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void*) {
            eventfd_t count = 0;
            eventfd_read(fd, &count);
        },
        nullptr);
    queue_.async([this] { run(); });
}

SoundServer::~SoundServer()
{
    {
        std::lock_guard lock(commandsLock_);
        quitting_ = true;
    }
    eventfd_write(wake_, 1);
    queue_.sync([] {});  // after run() has returned
    dropContext();
    pa_mainloop_get_api(loop_)->io_free(wakeEvent_);
    pa_mainloop_free(loop_);
    ::close(wake_);
}

void SoundServer::post(std::function<void()> task)
{
    {
        std::lock_guard lock(commandsLock_);
        commands_.push_back(std::move(task));
    }
    eventfd_write(wake_, 1);
}

void SoundServer::run()
{
    for (;;) {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard lock(commandsLock_);
            if (quitting_)
                return;
            now.swap(commands_);
        }
        for (auto& command : now) {
            try {
                command();
            } catch (...) {
                // A posted task reports its own failures; the loop goes on.
            }
        }
        // A task posted while the last one ran the loop itself has had its wake-up eaten.
        bool more = false;
        {
            std::lock_guard lock(commandsLock_);
            more = !commands_.empty() || quitting_;
        }
        iterate(more ? 0 : -1);
    }
}

void SoundServer::iterate(int timeoutMs)
{
    if (pa_mainloop_prepare(loop_, timeoutMs < 0 ? -1 : timeoutMs * 1000) < 0)
        return;
    if (pa_mainloop_poll(loop_) < 0)
        return;
    pa_mainloop_dispatch(loop_);
}

bool SoundServer::runUntil(const std::function<bool()>& done, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return done();
        iterate(int(left));
    }
    return true;
}

SoundServerError SoundServer::failure(SoundServerError::Step step) const
{
    const int code = context_ ? pa_context_errno(context_) : PA_ERR_CONNECTIONTERMINATED;
    return SoundServerError(step, code, text(pa_strerror(code)));
}

void SoundServer::dropContext()
{
    if (!context_)
        return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

pa_context* SoundServer::connected()
{
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY)
        return context_;
    dropContext();

    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Orlatch");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "orlatch");
    context_ = pa_context_new_with_proplist(pa_mainloop_get_api(loop_), "Orlatch", properties);
    pa_proplist_free(properties);
    if (!context_)
        throw SoundServerError(SoundServerError::Step::connect, PA_ERR_INTERNAL, u"no context"_s);
    // Whoever watches hears when the server comes back.
    const auto fail = [this](const SoundServerError& error) {
        dropContext();
        bool watched = false;
        {
            std::lock_guard lock(watchersLock_);
            watched = !watchers_.empty();
        }
        if (watched)
            scheduleReconnect(2000);
        throw error;
    };
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
        fail(failure(SoundServerError::Step::connect));
    const auto state = [this] { return pa_context_get_state(context_); };
    runUntil([&] { return state() == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state()); });
    if (state() != PA_CONTEXT_READY) {
        SoundServerError error = failure(SoundServerError::Step::connect);
        if (PA_CONTEXT_IS_GOOD(state()))
            error = SoundServerError(SoundServerError::Step::connect, PA_ERR_TIMEOUT, text(pa_strerror(PA_ERR_TIMEOUT)));
        fail(error);
    }

    pa_context_set_state_callback(
        context_, [](pa_context*, void* self) { static_cast<SoundServer*>(self)->contextChanged(); }, this);
    pa_context_set_subscribe_callback(
        context_,
        [](pa_context*, pa_subscription_event_type_t event, uint32_t index, void* self) {
            const int facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
            const int type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
            const bool removed = type == PA_SUBSCRIPTION_EVENT_REMOVE;
            auto* server = static_cast<SoundServer*>(self);
            if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT || facility == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT)
                server->announce(Change::streams, index, removed);
            else if (facility == PA_SUBSCRIPTION_EVENT_SERVER || type != PA_SUBSCRIPTION_EVENT_CHANGE)
                server->announce(Change::devices, index, removed);  // not for every volume change
        },
        this);
    if (pa_operation* op = pa_context_subscribe(context_, interests, nullptr, nullptr))
        pa_operation_unref(op);
    return context_;
}

void SoundServer::contextChanged()
{
    // Inside a server callback: only note it; the reconnect runs as a task of its own.
    if (!context_ || PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
        return;
    std::lock_guard lock(watchersLock_);
    if (!watchers_.empty())
        scheduleReconnect(1000);
}

void SoundServer::scheduleReconnect(int milliseconds)
{
    if (reconnectPending_)
        return;
    reconnectPending_ = true;
    pa_mainloop_api* api = pa_mainloop_get_api(loop_);
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(milliseconds) * PA_USEC_PER_MSEC);
    api->time_new(
        api, &when,
        [](pa_mainloop_api* a, pa_time_event* event, const timeval*, void* data) {
            a->time_free(event);
            auto* self = static_cast<SoundServer*>(data);
            self->post([self] {
                self->reconnectPending_ = false;
                {
                    std::lock_guard lock(self->watchersLock_);
                    if (self->watchers_.empty())
                        return;
                }
                try {
                    self->connected();
                } catch (const SoundServerError&) {
                    return;  // tried again later
                }
                self->announce(Change::reconnected, PA_INVALID_INDEX, false);
            });
        },
        this);
}

void SoundServer::announce(Change change, quint32 index, bool removed)
{
    std::vector<Watcher> now;
    {
        std::lock_guard lock(watchersLock_);
        for (const auto& [id, watcher] : watchers_)
            now.push_back(watcher);
    }
    for (const auto& watcher : now)
        watcher(change, index, removed);
}

int SoundServer::watch(Watcher watcher)
{
    int id = 0;
    {
        std::lock_guard lock(watchersLock_);
        id = nextWatcher_++;
        watchers_[id] = std::move(watcher);
    }
    // Events come only over a live connection; make one if there is none yet.
    post([this] {
        try {
            connected();
        } catch (const SoundServerError&) {
            // tried again later
        }
    });
    return id;
}

void SoundServer::unwatch(int id)
{
    std::lock_guard lock(watchersLock_);
    watchers_.erase(id);
}

void SoundServer::wait(pa_operation* operation, SoundServerError::Step step)
{
    if (!operation)
        throw failure(step);
    const bool finished = runUntil([&] {
        return pa_operation_get_state(operation) != PA_OPERATION_RUNNING
               || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
    });
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    if (!done)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    if (!finished)
        throw SoundServerError(step, PA_ERR_TIMEOUT, text(pa_strerror(PA_ERR_TIMEOUT)));
    if (!done)
        throw failure(step);
}

template <class T>
T SoundServer::query(SoundServerError::Step step, const std::function<pa_operation*(pa_context*, T&)>& start)
{
    return call([&] {
        // A connection that broke a moment ago may not know it yet: one more try on a new one.
        for (int attempt = 0;; ++attempt) {
            T out{};
            pa_context* context = connected();
            try {
                wait(start(context, out), step);
                return out;
            } catch (const SoundServerError&) {
                if (attempt > 0 || pa_context_get_state(context) == PA_CONTEXT_READY)
                    throw;
            }
        }
    });
}

SoundServerInfo SoundServer::info()
{
    return query<SoundServerInfo>(SoundServerError::Step::readDevices, [](pa_context* c, SoundServerInfo& out) {
        return pa_context_get_server_info(c, collectInfo, &out);
    });
}

std::vector<SoundDevice> SoundServer::sources()
{
    return query<std::vector<SoundDevice>>(
        SoundServerError::Step::readDevices, [](pa_context* c, std::vector<SoundDevice>& out) {
            return pa_context_get_source_info_list(c, collectDevice<pa_source_info>, &out);
        });
}

std::vector<SoundDevice> SoundServer::sinks()
{
    return query<std::vector<SoundDevice>>(
        SoundServerError::Step::readDevices, [](pa_context* c, std::vector<SoundDevice>& out) {
            return pa_context_get_sink_info_list(c, collectDevice<pa_sink_info>, &out);
        });
}

std::optional<SoundDevice> SoundServer::source(const QString& name)
{
    // A missing device is an answer, not a failure.
    const QByteArray key = name.toUtf8();
    try {
        return query<std::optional<SoundDevice>>(
            SoundServerError::Step::readDevices, [&](pa_context* c, std::optional<SoundDevice>& out) {
                return pa_context_get_source_info_by_name(c, key.constData(), collectOneDevice<pa_source_info>, &out);
            });
    } catch (const SoundServerError& e) {
        if (e.code() == PA_ERR_NOENTITY)
            return std::nullopt;
        throw;
    }
}

std::optional<SoundDevice> SoundServer::sink(const QString& name)
{
    const QByteArray key = name.toUtf8();
    try {
        return query<std::optional<SoundDevice>>(
            SoundServerError::Step::readDevices, [&](pa_context* c, std::optional<SoundDevice>& out) {
                return pa_context_get_sink_info_by_name(c, key.constData(), collectOneDevice<pa_sink_info>, &out);
            });
    } catch (const SoundServerError& e) {
        if (e.code() == PA_ERR_NOENTITY)
            return std::nullopt;
        throw;
    }
}

std::vector<SoundStream> SoundServer::sinkInputs()
{
    return query<std::vector<SoundStream>>(
        SoundServerError::Step::readDevices, [](pa_context* c, std::vector<SoundStream>& out) {
            return pa_context_get_sink_input_info_list(c, collectSinkInput, &out);
        });
}

std::vector<SoundStream> SoundServer::sourceOutputs()
{
    return query<std::vector<SoundStream>>(
        SoundServerError::Step::readDevices, [](pa_context* c, std::vector<SoundStream>& out) {
            return pa_context_get_source_output_info_list(c, collectSourceOutput, &out);
        });
}

namespace {

// An ask's answer goes out as a task of its own on the loop thread: never inside the ask, as a
// failure to connect would, nor inside the server's callbacks, so the asker may go on using its
// own state after asking, and the answer may ask the server again.
template <class Answer>
void answerLater(SoundServer& server, std::function<void(std::optional<Answer>)> done, std::optional<Answer> answer)
{
    server.post([done = std::move(done), answer = std::move(answer)]() mutable { done(std::move(answer)); });
}

// One ask of several lists at once (askStreams, askDevices); the answer goes out
// when the last one ends, none when any failed.
template <class Answer>
struct Asking {
    SoundServer& server;
    std::function<void(std::optional<Answer>)> done;
    int pending = 0;
    Answer out{};
    bool failed = false;

    // The connection to ask over, or none when there is none (and the empty answer is on its way).
    static Asking* begin(SoundServer& server, std::function<void(std::optional<Answer>)> done, int lists,
                         pa_context*& context)
    {
        try {
            context = server.connected();
        } catch (const SoundServerError&) {
            answerLater<Answer>(server, std::move(done), std::nullopt);
            return nullptr;
        }
        return new Asking{server, std::move(done), lists};
    }

    void ended(bool ok)
    {
        failed = failed || !ok;
        if (--pending > 0)
            return;
        std::optional<Answer> answer;
        if (!failed)
            answer = std::move(out);
        answerLater(server, std::move(done), std::move(answer));
        delete this;
    }
    // An operation the server cancelled (the connection broke) calls no list callback.
    void follow(pa_operation* operation)
    {
        if (!operation) {
            ended(false);
            return;
        }
        pa_operation_set_state_callback(
            operation,
            [](pa_operation* op, void* data) {
                if (pa_operation_get_state(op) == PA_OPERATION_CANCELLED)
                    static_cast<Asking*>(data)->ended(false);
            },
            this);
        pa_operation_unref(operation);
    }
};

}  // namespace

void SoundServer::askStreams(std::function<void(std::optional<Streams>)> done)
{
    pa_context* context = nullptr;
    auto* asking = Asking<Streams>::begin(*this, std::move(done), 3, context);
    if (!asking)
        return;
    // All three are asked for before any can end.
    asking->follow(pa_context_get_sink_input_info_list(
        context,
        [](pa_context* c, const pa_sink_input_info* info, int eol, void* data) {
            auto* a = static_cast<Asking<Streams>*>(data);
            if (eol == 0)
                collectSinkInput(c, info, 0, &a->out.sinkInputs);
            else
                a->ended(eol > 0);
        },
        asking));
    asking->follow(pa_context_get_sink_info_list(
        context,
        [](pa_context* c, const pa_sink_info* info, int eol, void* data) {
            auto* a = static_cast<Asking<Streams>*>(data);
            if (eol == 0)
                collectDevice<pa_sink_info>(c, info, 0, &a->out.sinks);
            else
                a->ended(eol > 0);
        },
        asking));
    asking->follow(pa_context_get_source_output_info_list(
        context,
        [](pa_context* c, const pa_source_output_info* info, int eol, void* data) {
            auto* a = static_cast<Asking<Streams>*>(data);
            if (eol == 0)
                collectSourceOutput(c, info, 0, &a->out.sourceOutputs);
            else
                a->ended(eol > 0);
        },
        asking));
}

void SoundServer::askDevices(std::function<void(std::optional<Devices>)> done)
{
    pa_context* context = nullptr;
    auto* asking = Asking<Devices>::begin(*this, std::move(done), 3, context);
    if (!asking)
        return;
    asking->follow(pa_context_get_server_info(
        context,
        [](pa_context* c, const pa_server_info* info, void* data) {
            auto* a = static_cast<Asking<Devices>*>(data);
            collectInfo(c, info, &a->out.info);
            a->ended(info != nullptr);
        },
        asking));
    asking->follow(pa_context_get_source_info_list(
        context,
        [](pa_context* c, const pa_source_info* info, int eol, void* data) {
            auto* a = static_cast<Asking<Devices>*>(data);
            if (eol == 0)
                collectDevice<pa_source_info>(c, info, 0, &a->out.sources);
            else
                a->ended(eol > 0);
        },
        asking));
    asking->follow(pa_context_get_sink_info_list(
        context,
        [](pa_context* c, const pa_sink_info* info, int eol, void* data) {
            auto* a = static_cast<Asking<Devices>*>(data);
            if (eol == 0)
                collectDevice<pa_sink_info>(c, info, 0, &a->out.sinks);
            else
                a->ended(eol > 0);
        },
        asking));
}
