/*
 * Feeds live audio to a speech analyser and passes its results to the owner's callbacks. The
 * callbacks are set first, then start() makes the analyser, feed() and settle() work on it, and
 * finish() or cancel() ends it. Slow analyser steps run on a pool of their own, each holding its
 * own reference to the analyser. Results arrive through a sink that the analyser knows only
 * weakly, so dropping the sink silences it.
 */
#include "speech/LiveTranscriber.h"

#include "base/Background.h"
#include "core/AppLog.h"
#include "core/AppPaths.h"
#include "speech/LocaleSet.h"
#include "speech/Recognizer.h"


#include <QThreadPool>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The live analyser's steps get threads of their own: a recording's start and
// end never wait behind file transcriptions or downloads on the global pool.
QThreadPool* livePool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;  // lives to the end of the process, as the engine does
        made->setMaxThreadCount(4);
        return made;
    }();
    return pool;
}

}  // namespace

// What the recogniser's thread delivers into; it holds copies of the callbacks
// so that a transcriber going away never leaves it calling into nothing.
struct LiveTranscriber::Sink {
    SegmentHandler onFinal;
    TextHandler onVolatile;
    FailureHandler onFailed;
    RecognizerKind kind = RecognizerKind::transcriber;
    double timeScale = 1;
    double offset = 0;

    // A passing result replaces the volatile text. A final one first clears that text with an
    // empty string, so the same words are not shown twice, and then delivers its segments one by
    // one.
    void take(const SpeechResult& result) const
    {
        if (!result.isFinal) {
            if (onVolatile)
                onVolatile(result.plainText());
            return;
        }
        if (onVolatile)
            onVolatile(QString());
        for (const TranscriptSegment& segment : Recognizer::segments(result, kind, timeScale, offset))
            if (onFinal)
                onFinal(segment);
    }
};

SpeechEngine& LiveTranscriber::engine()
{
    static SpeechEngine* shared = makeSpeechEngine(SpeechEngineSettings{
        .modelRoot = {},
        .reservations = [] { return AppPaths::defaultRoot() + u"/Models/speech-languages.json"_s; },
    }).release();  // lives to the end of the process: analysers may still finish during exit
    return *shared;
}

// Underscores become hyphens, "zh_CN" to "zh-CN", and this one form is used both to enter the
// locale in the shared set and to take it out.
LiveTranscriber::LiveTranscriber(QString locale, double offset)
    : locale_(QString(locale).replace(u'_', u'-')), offset_(offset)
{
}

// Covers a transcriber dropped without finish() or cancel(). The sink goes first, so nothing that
// cancelling sets off reaches the callbacks.
LiveTranscriber::~LiveTranscriber()
{
    if (analyzer_) {
        sink_.reset();
        analyzer_->cancel();
        release();
    }
}

// The callbacks are copied here, so one assigned later has no effect on this run. Should preparing
// or starting throw, analyzer_ stays set, and cancel() or the destructor still gives the locale
// back.
QCoro::Task<> LiveTranscriber::start()
{
    LocaleSet::shared().insert(locale_);
    const RecognizerOptions module = Recognizer::make(locale_, true);
    auto sink = std::make_shared<Sink>();
    sink->onFinal = onFinal;
    sink->onVolatile = onVolatile;
    sink->onFailed = onFailed;
    sink->kind = module.kind;
    sink->offset = offset_;
    sink_ = sink;
    // Once start() is over, sink_ is the lasting owner, and resetting it makes lock() fail in both
    // handlers below.
    const std::weak_ptr<Sink> weak = sink;
    SpeechAnalyzer::Delivery delivery{
        .result =
            [weak](const SpeechResult& result) {
                if (const auto s = weak.lock())
                    s->take(result);
            },
        .ended =
            [weak](const std::optional<QString>& error) {
                if (!error)
                    return;
                AppLog::error(u"transcription results ended: "_s + *error);
                if (const auto s = weak.lock(); s && s->onFailed)
                    s->onFailed(*error);
            },
    };
    analyzer_ = std::shared_ptr<SpeechAnalyzer>(engine().makeAnalyzer(module, std::move(delivery)));
    // The scale depends on the locales the analyser chose, so it can be set only now, and it must
    // be in place before the background work starts the analyser.
    sink->timeScale = Recognizer::timeScale(module.kind, analyzer_->selectedLocales());
    // Opened before the wait, so samples that arrive while the analyser is still preparing are
    // handed to it and not dropped.
    inputOpen_ = true;
    auto work = inBackground([analyzer = analyzer_] {
        analyzer->prepare();
        analyzer->start();
    }, livePool());
    co_await std::move(work);
}

void LiveTranscriber::feed(const qint16* samples, qsizetype count)
{
    if (inputOpen_ && analyzer_)
        analyzer_->feed(samples, count);
}

QCoro::Task<> LiveTranscriber::settle(double seconds)
{
    if (!analyzer_)
        co_return;
    // Turns recording time into the analyser's own time: with an offset of 60, second 75 becomes
    // 15, and second 50 is held at 0. A failure is only logged, and the analyser stays in use.
    const double through = std::max(0.0, seconds - offset_);
    try {
        auto work = inBackground([analyzer = analyzer_, through] { analyzer->finalize(through); }, livePool());
        co_await std::move(work);
    } catch (const std::exception& e) {
        AppLog::error(u"transcription settle failed: "_s + QString::fromStdString(e.what()));
    }
}

QCoro::Task<> LiveTranscriber::finish()
{
    // Closed before the wait, so feed() drops samples that come in while the analyser finishes.
    // Unlike cancel(), this keeps the sink, so the last results still reach the callbacks.
    inputOpen_ = false;
    if (!analyzer_)
        co_return;
    // Errors are dealt with inside the worker, falling back to cancelling, so they do not keep
    // release() below from running.
    auto work = inBackground([analyzer = analyzer_] {
        try {
            analyzer->finish();
        } catch (const std::exception& e) {
            AppLog::error(u"transcription finish failed: "_s + QString::fromStdString(e.what()));
            analyzer->cancel();
        }
    }, livePool());
    co_await std::move(work);
    release();
}

QCoro::Task<> LiveTranscriber::cancel()
{
    inputOpen_ = false;
    if (!analyzer_)
        co_return;
    sink_.reset();  // what was not final goes nowhere
    auto work = inBackground([analyzer = analyzer_] { analyzer->cancel(); }, livePool());
    co_await std::move(work);
    release();
}

// Each way of ending comes through here. The null test makes a second call do nothing, so when
// finish() and cancel() overlap the locale is taken out of the set only once.
void LiveTranscriber::release()
{
    if (!analyzer_)
        return;
    analyzer_.reset();
    LocaleSet::shared().remove(locale_);
}
