// What the start-up switches make the app do without its interface: one command
// on the recording the route opened, and the demonstrations.

#include "app/model/AppModel.h"

#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "core/AppLog.h"
#include "library/SessionStore.h"
#include "speech/SpeechLanguages.h"
#include "summary/TemplateStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Turns a command word and a recording id into a call of the model's ordinary job methods; an
// invalid id, one without metadata or an unknown word starts nothing. The voices command has its
// own work here: it samples the longest turns of each speaker, has the speaker service compute a
// vector per speaker, and writes the result as JSON under a name the store gives for that
// recording. Both coroutines hold a QPointer to the model and test it after their wait, because
// the model can be destroyed while they are suspended.
const QString retranscribePrefix = u"retranscribe:"_s;

// For each speaker at most `limit` of its turns, the longest first (equal
// lengths: the earlier first).
QMap<QString, std::vector<TimeSpan>> sampleSpans(const SpeakerFile& file, size_t limit)
{
    QMap<QString, std::vector<SpeakerTurn>> bySpeaker;
    for (const SpeakerTurn& turn : file.turns)
        bySpeaker[turn.speaker].push_back(turn);
    QMap<QString, std::vector<TimeSpan>> spans;
    for (auto it = bySpeaker.begin(); it != bySpeaker.end(); ++it) {
        std::vector<SpeakerTurn>& turns = it.value();
        // With a limit of 2, the turns 0–4, 10–16 and 20–24 give 10–16 and then 0–4, so the spans
        // come out by length and not in time order.
        std::stable_sort(turns.begin(), turns.end(), [](const SpeakerTurn& a, const SpeakerTurn& b) {
            const double la = a.end - a.start;
            const double lb = b.end - b.start;
            return la != lb ? la > lb : a.start < b.start;
        });
        std::vector<TimeSpan>& out = spans[it.key()];
        for (size_t i = 0; i < turns.size() && i < limit; ++i)
            out.push_back(TimeSpan{turns[i].start, turns[i].end});
    }
    return spans;
}

}  // namespace

void AppModel::runCommand(const QString& command, const QString& id)
{
    if (!SessionStore::isValidId(id))
        return;
    const auto meta = store_.meta(id);
    if (!meta)
        return;
    if (command == u"summary"_s) {
        std::optional<SummaryTemplate> chosen;
        if (meta->summaryTemplate)
            chosen = SummaryTemplate::find(*meta->summaryTemplate, TemplateStore::load(TemplateStore::fileURL()));
        // The default for the recording's kind serves both a recording that names no template and
        // one whose template is not found.
        summarize(id, chosen.value_or(SummaryTemplate::defaultFor(meta->kind)), std::nullopt);
    } else if (command == u"report"_s) {
        generateReport(id, true, false);
    } else if (command == u"speakers"_s) {
        resplitSpeakers(id);
    } else if (command == u"voices"_s) {
        // A recording without a speaker file starts nothing. The lambda takes its own copy, since
        // the local one is gone when the event loop runs it.
        if (auto file = speakerFile(id))
            QTimer::singleShot(0, this, [self = QPointer<AppModel>(this), id, file = *file] {
                if (self)
                    self->speakerVoiceRefresh(id, file);
            });
    } else if (command.startsWith(retranscribePrefix)) {
        // From the settings: only a language of ours may reach the model lookup.
        const QString locale = command.mid(retranscribePrefix.size()).replace(u'_', u'-');
        // The list is asked after the replacement, so `retranscribe:en_US` is looked up as
        // `en-US`.
        if (SpeechLanguages::all().contains(locale))
            retranscribe(id, locale);
        else
            AppLog::error(u"run command retranscribe: not a speech language, ignored"_s);
    } else if (command == u"restore"_s) {
        restoreTranscript(id);
    }
}

// Both arguments are taken by value: the coroutine frame keeps them across the wait, when
// references to the caller's objects could dangle.
QCoro::Task<> AppModel::speakerVoiceRefresh(QString id, SpeakerFile file)
{
    const QPointer<AppModel> self(this);
    const QString target = store_.file(u"voices-check.json"_s, id);
    // An own share keeps the service alive through the wait even if the model and its services go
    // first.
    const std::shared_ptr<SpeakerService> speakers = services_.speakers;
    QJsonObject out;
    try {
        auto computing = speakers->voiceVectors(store_.audioURL(id), sampleSpans(file, 8));
        const QMap<QString, std::vector<float>> vectors = co_await std::move(computing);
        for (auto it = vectors.cbegin(); it != vectors.cend(); ++it) {
            QJsonArray numbers;
            for (const float value : it.value())
                numbers.append(double(value));
            out.insert(it.key(), numbers);
        }
    } catch (const std::exception&) {
        out = QJsonObject();  // written empty, for the one who inspects it
    }
    // Nothing is written once the model is gone, though `target` was worked out before the wait.
    if (!self)
        co_return;
    try {
        AtomicFile::write(target, QJsonDocument(out).toJson(QJsonDocument::Compact));
    } catch (const FileError&) {
        // The file is only for inspection.
    }
}

QCoro::Task<> AppModel::showRangeDemo(QImage image)
{
    const QPointer<AppModel> self(this);
    // A monotonic wait: a clock set back must not hold the demo.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(std::chrono::seconds(2));
    // The timer lives in the coroutine frame, so it stays valid while the coroutine is suspended
    // on it.
    co_await timer;
    if (self)
        services_.live->showRangeDemo(*this, image);
}
