// The batch check: the questions of a file asked one after another over the
// library, each result written beside the file as it comes.

#include "ask/AskAllJobs.h"

#include "app/model/AppModel.h"
#include "base/AtomicFile.h"
#include "base/Graphemes.h"
#include "base/JsonReader.h"
#include "core/AppLog.h"
#include "library/TranscriptTime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// True for a path below the folder. The folder is resolved through links, so `path` must be
// canonical already. The added slash keeps /data from matching /database, and a folder that does
// not exist contains nothing.
bool isInside(const QString& path, const QString& folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && path.startsWith(root + u'/');
}

void writeResults(const QString& path, const QJsonArray& results)
{
    try {
        AtomicFile::write(path, QJsonDocument(results).toJson(QJsonDocument::Indented));
    } catch (...) {
        // The next question writes the whole array again.
    }
}

// Asks strictly one question after another, because askAll() ignores a question while a job is
// running. The state is held by shared pointer and outlives the model if need be, so the polling
// loop can go on reading it. The output is rewritten in full after each question, which leaves the
// results so far if the run stops early.
QCoro::Task<> runCheck(QPointer<AppModel> model, std::shared_ptr<AskAllState> state, QStringList questions,
                       QString output)
{
    QElapsedTimer clock;
    clock.start();
    auto preparing = AskAllJobs::prepareAskIndex(model);
    co_await std::move(preparing);
    // The first element holds the seconds spent preparing the index, so the results of the
    // questions start at position 1.
    QJsonArray results{QJsonObject{{u"indexSec"_s, double(clock.nsecsElapsed()) / 1e9}}};
    for (const QString& question : questions) {
        if (!model)
            co_return;
        QElapsedTimer took;
        took.start();
        // An entry is this question's own only when the history grew by it.
        const size_t before = state->entries().size();
        AskAllJobs::askAll(*model, question);
        // The end of the job is found by polling, so the measured seconds can include up to one
        // extra tick of about 200 ms.
        while (state->job()) {
            QTimer tick;
            tick.setSingleShot(true);
            tick.start(200ms);
            co_await tick;
        }
        if (!model)
            co_return;
        QJsonObject o{{u"question"_s, question}, {u"seconds"_s, double(took.nsecsElapsed()) / 1e9}};
        if (state->error())
            o.insert(u"error"_s, *state->error());
        const std::vector<AskAllEntry>& entries = state->entries();
        // A question that failed adds no entry, and its record then keeps the question, the time
        // and the error. With 4 entries before, there must be 5 now and the last must carry this
        // question.
        if (entries.size() == before + 1 && entries.back().question == question) {
            const AskAllEntry& e = entries.back();
            o.insert(u"answer"_s, e.answer);
            o.insert(u"scope"_s, e.scope);
            QJsonArray titles, hits;
            for (const AskSource& s : e.sources)
                titles.append(s.title);
            for (size_t i = 0; i < e.hits.size() && i < 8; ++i)
                hits.append(e.hits[i].id + u' ' + Transcript::stamp(e.hits[i].start) + u' '
                            + Graphemes::prefix(e.hits[i].text, 60));
            o.insert(u"sources"_s, titles);
            o.insert(u"hits"_s, hits);
        }
        results.append(o);
        writeResults(output, results);
    }
    AppLog::info(u"ask all check: done"_s);
}

}  // namespace

// canonicalFilePath() is empty for a missing file, so that gives no output path. Links are
// resolved before the folder test, so a link inside the data root that leads out of it is refused.
// A file q.json in the root gives q.json.out.json beside it.
std::optional<QString> AskAllJobs::checkOutputPath(const QString& path, const QString& dataRoot)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty() || !isInside(file, dataRoot))
        return std::nullopt;
    return file + u".out.json"_s;
}

// Returns silently on a refused path, a file that cannot be opened or JSON that is not an array.
// One element that is not a string rejects the whole list before a question is asked.
void AskAllJobs::runAskAllCheck(AppModel& model, const QString& path)
{
    const std::shared_ptr<AskAllState> state = model.askAllState();
    const std::optional<QString> output = checkOutputPath(path, model.dataRoot());
    if (!state || !output)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = Json::document(file.readAll());
    if (!document.isArray())
        return;
    QStringList questions;
    for (const QJsonValue& v : document.array()) {
        if (!v.isString())
            return;
        questions.append(v.toString());
    }
    // The returned task is dropped, but the coroutine runs on with its own copies of the
    // arguments.
    runCheck(&model, state, questions, *output);
}
