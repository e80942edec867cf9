/*
 * Reads a whole recording into memory as float samples and passes it to the shared engine, either
 * to split it into speaker turns or to describe given spans as voice vectors. The engine's results
 * are then reshaped into the app's own types. Both paths fetch the engine before they read the
 * audio.
 */
#include "speech/Diarizer.h"

#include "core/AppPaths.h"
#include "platform/diarization/SpeakerSeparator.h"
#include "platform/media/AudioFileReader.h"
#include "speech/VoiceBook.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Diarizer {

namespace {

// Dividing by 32768 maps the 16-bit range to -1.0 up to just under 1.0. The reserve adds one
// second of room, so a slightly short stated duration does not force a reallocation.
std::vector<float> readSamples(const QString& audio)
{
    std::vector<float> samples;
    AudioFileReader reader(audio, SpeakerSeparator::sampleRate);
    if (const auto seconds = reader.duration())
        samples.reserve(std::size_t(*seconds * SpeakerSeparator::sampleRate) + SpeakerSeparator::sampleRate);
    // Chunk by chunk: the whole sound is never held twice.
    for (std::vector<qint16> chunk = reader.next(); !chunk.empty(); chunk = reader.next())
        for (const qint16 s : chunk)
            samples.push_back(float(s) / 32768.0f);
    return samples;
}

} // namespace

QString modelsFolder()
{
    return AppPaths::defaultRoot() + u"/Models"_s;
}

bool modelsInstalled()
{
    return true;
}

void prepare(const Progress& progress)
{
    Shared::shared().engine(progress);
}

Separation run(const QString& audio, const Progress& progress)
{
    const auto engine = Shared::shared().engine();
    const std::vector<float> samples = readSamples(audio);
    // The engine reports steps done out of a total; a total of 0 is passed over, as it would give
    // no usable share.
    const SpeakerSeparator::Result result = engine->separate(samples, [&](int done, int total) {
        if (progress && total > 0)
            progress(double(done) / double(total));
    });
    Separation out;
    for (const SpeakerSeparator::Segment& s : result.segments)
        out.turns.push_back(SpeakerTurn{double(s.start), double(s.end), s.speaker});
    // Stable, so turns that start at the same moment stay in the engine's order.
    std::stable_sort(out.turns.begin(), out.turns.end(),
                     [](const SpeakerTurn& a, const SpeakerTurn& b) { return a.start < b.start; });
    for (const auto& [speaker, voice] : result.voices)
        out.voices.insert(speaker, voice);
    return out;
}

// Flattens the spans of all speakers into one list, then walks the map again in the same order to
// hand the embeddings back. A speaker with spans of 2 s and 1 s and unit vectors a and b gets 2a +
// b; the sum is not made unit length again.
Voices voices(const QString& audio, const Spans& spans)
{
    const auto engine = Shared::shared().engine();
    Voices out;
    // Without a single span there is nothing to describe, so the audio is not even opened.
    bool any = false;
    for (const auto& list : spans)
        any = any || !list.empty();
    if (!any)
        return out;
    // Every speaker's spans in one call: the recording is read and described once.
    const std::vector<float> samples = readSamples(audio);
    std::vector<std::pair<double, double>> pairs;
    for (const auto& list : spans)
        for (const TimeSpan& span : list)
            pairs.push_back({span.start, span.end});
    const std::vector<std::vector<float>> embeddings = engine->embed(samples, pairs);
    std::size_t next = 0;
    for (auto it = spans.begin(); it != spans.end(); ++it) {
        std::vector<float> sum;
        bool used = false;
        for (const TimeSpan& span : *it) {
            // The index moves on before the vector is judged; otherwise one unusable span would
            // shift each later embedding to the wrong span or speaker.
            const std::vector<float> unit = VoiceBook::normalized(embeddings[next++]);
            if (unit.empty())
                continue;
            const float weight = float(span.end - span.start);
            if (!used) {
                sum.assign(unit.size(), 0.0f);
                used = true;
            }
            // Vectors of unequal length are cut to the shortest seen so far, which keeps the loop
            // below inside both.
            const std::size_t n = std::min(sum.size(), unit.size());
            sum.resize(n);
            for (std::size_t k = 0; k < n; ++k)
                sum[k] += weight * unit[k];
        }
        if (used)
            out.insert(it.key(), sum);
    }
    return out;
}

Shared& Shared::shared()
{
    static Shared holder;
    return holder;
}

// The lock is held while the engine is made, so callers arriving together get the same one.
// Progress is called only by the request that makes it, and still under the lock, so the callback
// must not ask for the engine again.
std::shared_ptr<const SpeakerSeparator> Shared::engine(const Progress& progress)
{
    // Made once under the lock; a model-based engine would load its files here.
    static std::mutex lock;
    static std::shared_ptr<const SpeakerSeparator> loaded;
    const std::lock_guard guard(lock);
    if (!loaded) {
        loaded = std::make_shared<const SpeakerSeparator>();
        if (progress)
            progress(1.0);
    }
    return loaded;
}

} // namespace Diarizer
