// Whole-file transcription: the file is decoded to the recording format and
// analysed as one sequence; every result is final. It has no real-time limit,
// yet it keeps the live analysis's search: wider beams and more models per
// frame read no better and take up to twice as long (measured, bench/README.md).
#include "speech/LiveTranscriber.h"

#include "base/Background.h"
#include "core/AppLog.h"
#include "platform/media/AudioFileReader.h"
#include "platform/speech/SpeechError.h"
#include "speech/LocaleSet.h"
#include "speech/ReadableAudio.h"
#include "speech/Recognizer.h"
#include "speech/TranscribeSpeed.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <cmath>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

std::vector<TranscriptSegment> analyse(const QString& path, const RecognizerOptions& module,
                                       const LiveTranscriber::Progress& progress)
{
    std::unique_ptr<ReadableAudio::Copy> copy;
    QString source = path;
    if (!ReadableAudio::readsToEnd(path)) {
        copy = ReadableAudio::cleanCopy(path);
        AppLog::info(QFileInfo(path).fileName() + u" stops short of its stated length; transcribing a clean copy"_s);
        source = copy->path();
    }
    AudioFileReader reader(source, 16000);

    struct Collected {
        std::mutex lock;
        std::vector<TranscriptSegment> segments;
        std::optional<QString> error;
    };
    auto collected = std::make_shared<Collected>();
    RecognizerKind kind = module.kind;
    double scale = 1;
    SpeechAnalyzer::Delivery delivery{
        .result =
            [collected, &kind, &scale, progress](const SpeechResult& result) {
                const double end = result.start + result.duration;
                {
                    std::lock_guard guard(collected->lock);
                    for (TranscriptSegment& s : Recognizer::segments(result, kind, scale, 0))
                        collected->segments.push_back(std::move(s));
                }
                if (progress && std::isfinite(end))
                    progress(end);
            },
        .ended =
            [collected](const std::optional<QString>& error) {
                std::lock_guard guard(collected->lock);
                collected->error = error;
            },
    };
    const std::unique_ptr<SpeechAnalyzer> analyzer = LiveTranscriber::engine().makeAnalyzer(module, std::move(delivery));
    scale = Recognizer::timeScale(kind, analyzer->selectedLocales());
    analyzer->prepare();
    analyzer->start();
    try {
        analyzer->analyzeSequence([&reader] { return reader.next(); });
        analyzer->finish();
    } catch (...) {
        analyzer->cancel();  // the first error is the one passed on
        throw;
    }
    std::lock_guard guard(collected->lock);
    if (collected->error)
        throw SpeechError(SpeechError::Case::analysisFailed, *collected->error);
    return std::move(collected->segments);
}

struct InUse {
    explicit InUse(QString locale) : id(std::move(locale)) { LocaleSet::shared().insert(id); }
    ~InUse() { LocaleSet::shared().remove(id); }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;
    const QString id;
};

}  // namespace

QCoro::Task<std::vector<TranscriptSegment>> LiveTranscriber::transcribeFile(QString path, QString locale,
                                                                            Progress download, Progress progress)
{
    auto preparing = prepare(locale, std::move(download));
    co_await std::move(preparing);
    const RecognizerOptions module = Recognizer::make(locale, false);
    // In use while the file is analysed, so that making room for another
    // language never releases this one's model meanwhile.
    const InUse inUse(module.locale);
    struct Timed {
        std::vector<TranscriptSegment> segments;
        double sound = 0;
        double work = 0;
    };
    auto work = inBackground([path, module, progress] {
        QElapsedTimer clock;
        clock.start();
        Timed out{analyse(path, module, progress), AudioFileReader::duration(path).value_or(0), 0};
        out.work = double(clock.elapsed()) / 1000;
        return out;
    });
    Timed done = co_await std::move(work);
    // What the next job texts say this machine takes.
    TranscribeSpeed::record(done.sound, done.work);
    co_return std::move(done.segments);
}
