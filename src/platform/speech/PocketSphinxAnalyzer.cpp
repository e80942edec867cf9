#include "platform/speech/PocketSphinxAnalyzer.h"

#include "platform/speech/PocketSphinxModels.h"
#include "platform/speech/SpeechError.h"

#include <pocketsphinx.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include <pthread.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int sampleRate = 16000;
// The voice detector is asked after every 0.1 s counted from the first sample,
// however the sound was delivered: where utterances end depends on the sound alone.
constexpr qsizetype chunk = sampleRate / 10;
constexpr double preSpeech = 0.3;              // how far before the detector's verdict speech began
constexpr qsizetype frame = sampleRate / 100;  // 10 ms, the decoder's own frame
constexpr qsizetype quietSpan = 5;             // frames: a gap between words, not a dip inside a sound

// Where to cut held-back sound: the middle of the quietest run of `quietSpan`
// frames, the latest of equals. A single quiet frame can sit inside a word;
// a quiet run is more likely a gap between words.
qsizetype quietestCut(const std::vector<qint16>& samples)
{
    const qsizetype frames = qsizetype(samples.size()) / frame;
    if (frames < quietSpan)
        return qsizetype(samples.size()) / 2;
    std::vector<double> energy(size_t(frames), 0.0);
    for (qsizetype f = 0; f < frames; ++f)
        for (qsizetype i = f * frame; i < (f + 1) * frame; ++i)
            energy[size_t(f)] += double(samples[size_t(i)]) * samples[size_t(i)];
    double window = 0;
    for (qsizetype f = 0; f < quietSpan; ++f)
        window += energy[size_t(f)];
    double best = window;
    qsizetype bestFirst = 0;
    for (qsizetype first = 1; first + quietSpan <= frames; ++first) {
        window += energy[size_t(first + quietSpan - 1)] - energy[size_t(first - 1)];
        if (window <= best) {
            best = window;
            bestFirst = first;
        }
    }
    return (bestFirst + quietSpan / 2) * frame + frame / 2;
}

// A dictionary word as it was said: fillers (silence, breath, noise) are not
// words, and "read(2)" is the second way of saying "read".
QString spokenWord(const char* word)
{
    if (!word || !*word || *word == '<' || *word == '[' || *word == '+')
        return {};
    QString text = QString::fromUtf8(word);
    if (text.endsWith(u')')) {
        const qsizetype open = text.lastIndexOf(u'(');
        if (open > 0)
            text.truncate(open);
    }
    return text;
}

}  // namespace

struct PocketSphinxAnalyzer::State {
    struct Item {
        enum class Kind { samples, finalize, end } kind = Kind::samples;
        std::vector<qint16> samples;
        quint64 ticket = 0;
    };

    QString root;
    const PocketSphinxModel* model = nullptr;
    RecognizerOptions options;
    Delivery delivery;
    double longest = PocketSphinxAnalyzer::maxUtterance;
    PocketSphinxModels::Decoder decoder;

    std::mutex lock;
    std::condition_variable work;      // the worker waits for items
    std::condition_variable progress;  // callers wait for tickets, room and the end
    std::deque<Item> queue;
    qint64 queued = 0;  // samples waiting in the queue
    bool started = false;
    bool inputEnded = false;
    bool cancelled = false;
    bool endedSent = false;
    bool over = false;  // the worker is done and `ended` was delivered
    quint64 lastTicket = 0;
    quint64 doneTicket = 0;
    std::optional<QString> failure;

    // The worker's own.
    qint64 processed = 0;  // samples given to the decoder
    std::vector<qint16> pending;  // the start of the current tenth, until it is whole
    bool inSpeech = false;
    qint64 speechSince = 0;
    bool utteranceOpen = false;
    QString shown;              // the volatile text last delivered
    std::vector<qint16> held;   // near the limit: sound kept back until the place to cut is known

    void run();
    void take(const qint16* samples, qsizetype count);
    void flushPending();
    void process(const qint16* samples, qsizetype count);
    void decode(const qint16* samples, qsizetype count);
    void cutHeld();
    void releaseHeld();
    void showPartial();
    void endUtterance();
    void deliver(const SpeechResult& result);
    void sendEnded(const std::optional<QString>& error);
    double seconds(qint64 samples) const { return double(samples) / sampleRate; }
    // Samples from `position` to the end of its tenth of a second.
    static qsizetype toBoundary(qint64 position) { return chunk - qsizetype(position % chunk); }
};

void PocketSphinxAnalyzer::State::run()
{
    ps_decoder_t* ps = decoder.get();
    std::optional<QString> error;
    try {
        if (ps_start_stream(ps) < 0 || ps_start_utt(ps) < 0)
            throw SpeechError(SpeechError::Case::analysisFailed, u"the decoder does not start"_s);
        utteranceOpen = true;
        for (;;) {
            Item item;
            {
                std::unique_lock guard(lock);
                work.wait(guard, [&] { return cancelled || !queue.empty(); });
                if (cancelled)
                    break;
                item = std::move(queue.front());
                queue.pop_front();
                queued -= qint64(item.samples.size());
            }
            progress.notify_all();
            if (item.kind == Item::Kind::samples) {
                take(item.samples.data(), qsizetype(item.samples.size()));
            } else {
                flushPending();
                releaseHeld();
                if (inSpeech || !shown.isEmpty())
                    endUtterance();
                if (item.kind == Item::Kind::end)
                    break;
                {
                    std::lock_guard guard(lock);
                    doneTicket = item.ticket;
                }
                progress.notify_all();
            }
        }
    } catch (const SpeechError& e) {
        error = QString::fromStdString(e.what());
    }
    if (utteranceOpen)
        ps_end_utt(ps);  // the decoder goes back clean
    decoder = {};
    {
        std::lock_guard guard(lock);
        failure = error;
        if (cancelled)
            error.reset();
    }
    sendEnded(error);
    {
        std::lock_guard guard(lock);
        over = true;
    }
    progress.notify_all();
}

void PocketSphinxAnalyzer::State::take(const qint16* samples, qsizetype count)
{
    for (qsizetype at = 0; at < count;) {
        const qint64 position = processed + qint64(held.size()) + qint64(pending.size());
        const qsizetype room = toBoundary(position);
        const qsizetype n = std::min(room, count - at);
        pending.insert(pending.end(), samples + at, samples + at + n);
        at += n;
        if (n == room)
            flushPending();
    }
}

void PocketSphinxAnalyzer::State::flushPending()
{
    if (pending.empty())
        return;
    const std::vector<qint16> tenth = std::exchange(pending, {});
    process(tenth.data(), qsizetype(tenth.size()));
}

void PocketSphinxAnalyzer::State::process(const qint16* samples, qsizetype count)
{
    // In the last `lookBack` seconds before the limit the sound waits here (the
    // volatile text with it) until the limit shows where the quietest moment was.
    const double holdFrom = std::max(0.0, longest - PocketSphinxAnalyzer::lookBack);
    for (qsizetype at = 0; at < count;) {
        const qsizetype n = std::min(toBoundary(processed + qint64(held.size())), count - at);
        const qint64 heard = processed + qint64(held.size()) - speechSince;
        if (!inSpeech || seconds(heard) < holdFrom) {
            decode(samples + at, n);
        } else {
            held.insert(held.end(), samples + at, samples + at + n);
            if (seconds(heard + n) >= longest)
                cutHeld();
        }
        at += n;
    }
}

void PocketSphinxAnalyzer::State::decode(const qint16* samples, qsizetype count)
{
    ps_decoder_t* ps = decoder.get();
    for (qsizetype at = 0, n = 0; at < count; at += n) {
        n = std::min(toBoundary(processed), count - at);
        if (ps_process_raw(ps, reinterpret_cast<const int16*>(samples + at), size_t(n), FALSE, FALSE) < 0)
            throw SpeechError(SpeechError::Case::analysisFailed, u"the decoder refused the sound"_s);
        processed += n;
        const bool speech = ps_get_in_speech(ps) != 0;
        if (speech && !inSpeech) {
            inSpeech = true;
            speechSince = processed;
        }
        if (inSpeech && options.volatileResults)
            showPartial();
        if (inSpeech && !speech)
            endUtterance();
    }
}

void PocketSphinxAnalyzer::State::cutHeld()
{
    // The sound before the cut ends this utterance and the sound after it
    // begins the next: each sample reaches the decoder once.
    const std::vector<qint16> sound = std::exchange(held, {});
    const qsizetype cut = quietestCut(sound);
    const qint64 utterance = speechSince;
    decode(sound.data(), cut);
    if (inSpeech && speechSince == utterance)  // not already ended by a pause before the cut
        endUtterance();
    process(sound.data() + cut, qsizetype(sound.size()) - cut);
}

void PocketSphinxAnalyzer::State::releaseHeld()
{
    const std::vector<qint16> sound = std::exchange(held, {});
    decode(sound.data(), qsizetype(sound.size()));
}

void PocketSphinxAnalyzer::State::showPartial()
{
    int32 score = 0;
    const char* hypothesis = ps_get_hyp(decoder.get(), &score);
    const QString text = hypothesis ? QString::fromUtf8(hypothesis).trimmed() : QString();
    if (text.isEmpty() || text == shown)
        return;
    shown = text;
    SpeechResult result;
    result.runs = {{text, std::nullopt, std::nullopt}};
    result.start = std::max(0.0, seconds(speechSince) - preSpeech);
    result.duration = seconds(processed) - result.start;
    deliver(result);
}

void PocketSphinxAnalyzer::State::endUtterance()
{
    ps_decoder_t* ps = decoder.get();
    utteranceOpen = false;
    if (ps_end_utt(ps) < 0)
        throw SpeechError(SpeechError::Case::analysisFailed, u"the utterance does not end"_s);
    const double frameRate = decoder.frameRate();
    SpeechResult result;
    result.isFinal = true;
    for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
        const QString word = spokenWord(ps_seg_word(seg));
        if (word.isEmpty())
            continue;
        int first = 0;
        int last = 0;
        ps_seg_frames(seg, &first, &last);
        result.runs.push_back(
            {result.runs.empty() ? word : u' ' + word, first / frameRate, (last + 1) / frameRate});
    }
    if (!result.runs.empty() || !shown.isEmpty()) {
        // An utterance whose guess came to nothing still ends: its volatile text must go.
        const double start = result.runs.empty() ? std::max(0.0, seconds(speechSince) - preSpeech)
                                                 : *result.runs.front().start;
        const double end = result.runs.empty() ? seconds(processed) : *result.runs.back().end;
        result.start = start;
        result.duration = std::max(0.0, end - start);
        deliver(result);
    }
    shown.clear();
    inSpeech = false;
    if (ps_start_utt(ps) < 0)
        throw SpeechError(SpeechError::Case::analysisFailed, u"the decoder does not restart"_s);
    utteranceOpen = true;
}

void PocketSphinxAnalyzer::State::deliver(const SpeechResult& result)
{
    {
        std::lock_guard guard(lock);
        if (cancelled)
            return;
    }
    if (delivery.result)
        delivery.result(result);
}

void PocketSphinxAnalyzer::State::sendEnded(const std::optional<QString>& error)
{
    {
        std::lock_guard guard(lock);
        if (endedSent)
            return;
        endedSent = true;
    }
    if (delivery.ended)
        delivery.ended(error);
}

PocketSphinxAnalyzer::PocketSphinxAnalyzer(QString root, const PocketSphinxModel* model, RecognizerOptions options,
                                           Delivery delivery, double longestUtterance)
    : state_(std::make_shared<State>())
{
    state_->longest = std::max(longestUtterance, 1.0);
    state_->root = std::move(root);
    state_->model = model;
    state_->options = std::move(options);
    state_->delivery = std::move(delivery);
}

PocketSphinxAnalyzer::~PocketSphinxAnalyzer()
{
    if (worker_.joinable() && worker_.get_id() == std::this_thread::get_id()) {
        // Dropped from inside a delivery: the worker ends once that returns, on its own.
        {
            std::lock_guard guard(state_->lock);
            state_->cancelled = true;
        }
        state_->work.notify_all();
        worker_.detach();
        return;
    }
    cancel();
}

QStringList PocketSphinxAnalyzer::selectedLocales() const
{
    return {state_->model ? state_->model->locale : state_->options.locale};
}

void PocketSphinxAnalyzer::prepare()
{
    State& s = *state_;
    if (!s.model)
        throw SpeechError(SpeechError::Case::noModel, s.options.locale);
    if (!s.decoder)
        s.decoder = PocketSphinxModels::Decoder::acquire(s.root, *s.model);
}

void PocketSphinxAnalyzer::start()
{
    {
        std::lock_guard guard(state_->lock);
        if (state_->started || state_->cancelled)
            return;
    }
    prepare();
    {
        std::lock_guard guard(state_->lock);
        state_->started = true;
    }
    worker_ = std::thread([state = state_] {
        pthread_setname_np(pthread_self(), "kest.speech");
        state->run();
    });
}

void PocketSphinxAnalyzer::feed(const qint16* samples, qsizetype count)
{
    if (count <= 0)
        return;
    State& s = *state_;
    {
        std::lock_guard guard(s.lock);
        if (s.inputEnded || s.cancelled)
            return;
        s.queue.push_back({State::Item::Kind::samples, std::vector<qint16>(samples, samples + count), 0});
        s.queued += count;
    }
    s.work.notify_one();
}

void PocketSphinxAnalyzer::endInput()
{
    State& s = *state_;
    {
        std::lock_guard guard(s.lock);
        if (s.inputEnded)
            return;
        s.inputEnded = true;
        s.queue.push_back({State::Item::Kind::end, {}, 0});
    }
    s.work.notify_one();
}

std::optional<double> PocketSphinxAnalyzer::analyzeSequence(const std::function<std::vector<qint16>()>& next)
{
    State& s = *state_;
    qint64 total = 0;
    for (;;) {
        std::vector<qint16> block = next();
        if (block.empty())
            break;
        total += qint64(block.size());
        {
            std::unique_lock guard(s.lock);
            s.progress.wait(guard, [&] { return s.queued < qint64(aheadLimit * sampleRate) || s.cancelled || s.over; });
            if (s.cancelled || s.over || s.inputEnded)
                break;
            s.queued += qint64(block.size());
            s.queue.push_back({State::Item::Kind::samples, std::move(block), 0});
        }
        s.work.notify_one();
    }
    endInput();
    if (total == 0)
        return std::nullopt;
    return double(total) / sampleRate;
}

void PocketSphinxAnalyzer::finalize(double)
{
    // Everything fed before the call is finalised: the recorder asks for the
    // moment it paused, after it fed the sound up to there.
    State& s = *state_;
    quint64 ticket = 0;
    {
        std::lock_guard guard(s.lock);
        if (!s.started || s.inputEnded || s.cancelled || s.over)
            return;
        ticket = ++s.lastTicket;
        s.queue.push_back({State::Item::Kind::finalize, {}, ticket});
    }
    s.work.notify_one();
    if (worker_.get_id() == std::this_thread::get_id())
        return;
    std::unique_lock guard(s.lock);
    s.progress.wait(guard, [&] { return s.doneTicket >= ticket || s.over; });
}

void PocketSphinxAnalyzer::finish()
{
    endInput();
    stopWorker();
    std::lock_guard guard(state_->lock);
    if (state_->failure)
        throw SpeechError(SpeechError::Case::analysisFailed, *state_->failure);
}

void PocketSphinxAnalyzer::cancel()
{
    State& s = *state_;
    {
        std::lock_guard guard(s.lock);
        s.cancelled = true;
        s.inputEnded = true;
        s.queue.clear();
        s.queued = 0;
    }
    s.work.notify_all();
    s.progress.notify_all();
    if (worker_.get_id() == std::this_thread::get_id())
        return;  // from inside a delivery: the worker stops when it returns
    stopWorker();
}

void PocketSphinxAnalyzer::stopWorker()
{
    State& s = *state_;
    bool started = false;
    {
        std::lock_guard guard(s.lock);
        started = s.started;
    }
    if (!started) {
        s.sendEnded(std::nullopt);
        return;
    }
    if (worker_.get_id() == std::this_thread::get_id())
        return;
    {
        std::unique_lock guard(s.lock);
        s.progress.wait(guard, [&] { return s.over; });
    }
    if (worker_.joinable())
        worker_.join();
}
