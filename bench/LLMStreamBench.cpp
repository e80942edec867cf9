// The model client's own cost per streamed delta, against a real peer on
// 127.0.0.1 that sends a 100,000-delta reply as fast as the client takes it.
// Targets: well under 1 ms a delta, and memory flat over the whole reply.

#include "ai/LLMClient.h"
#include "ai/LLMStream.h"
#include "support/HttpPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int deltas = 100'000;

// Resident memory of this process in kB, cut from a line such as "VmRSS:  12345 kB", which gives
// 12345. It is 0 when the status cannot be opened or has no such line.
qint64 residentKB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

HttpReply longReply(const HttpRequest&)
{
    HttpReply reply;
    reply.headers = {{"Content-Type", "text/event-stream"}};
    int sent = 0;
    // The count lives in the lambda's own mutable copy, so it carries over between calls, while
    // each new request starts again from 0.
    reply.more = [sent]() mutable -> std::optional<QByteArray> {
        if (sent > deltas)
            return std::nullopt;
        QByteArray batch;
        // With 200 events a batch, 500 full batches carry deltas 0 to 99,999. The next holds
        // [DONE] alone and leaves the count at 100,001, so the call after it ends the reply.
        for (int i = 0; i < 200 && sent <= deltas; ++i, ++sent)
            batch += sent == deltas ? QByteArray("data: [DONE]\n\n")
                                    : "data: {\"choices\":[{\"delta\":{\"content\":\"delta " + QByteArray::number(sent) +
                                          " \"}}]}\n\n";
        return batch;
    };
    return reply;
}

void StreamedDeltas(benchmark::State& state)
{
    HttpPeer peer(longReply);
    ProviderProfile profile = ProviderProfile::custom();
    profile.baseURL = peer.base() + u"/v1"_s;
    profile.model = u"bench"_s;
    const LLMClient client(profile, u"sk-bench"_s);

    double growthKB = 0;
    for (auto _ : state) {
        std::unique_ptr<LLMStream> stream(client.stream(u"s"_s, u"u"_s, std::nullopt));
        qint64 received = 0;
        qint64 early = 0;
        QObject::connect(stream.get(), &LLMStream::received, [&] {
            received += qint64(stream->take().size());
            // Sampled once, when 10,000 deltas are in, so that what is allocated at the start of a
            // reply does not count as growth.
            if (early == 0 && received >= deltas / 10)
                early = residentKB();
        });
        while (!stream->atEnd())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // A short or failed reply would make the cost per delta meaningless, so it ends the
        // benchmark.
        if (received != deltas || stream->error()) {
            state.SkipWithError("the reply did not arrive whole");
            return;
        }
        // Overwritten each time round, so the last reply's growth is reported; it is negative if
        // memory shrank.
        growthKB = double(residentKB() - early);
    }
    state.SetItemsProcessed(state.iterations() * deltas);
    state.counters["us_per_delta"] =
        benchmark::Counter(double(state.iterations()) * deltas, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rss_growth_kb"] = growthKB;  // from 10% of the reply to its end
}

}  // namespace

BENCHMARK(StreamedDeltas)->Unit(benchmark::kMillisecond)->Iterations(3);
