/*
 * Prepares questions about one recording or one series and hands them to AnswerRun, while
 * questions across all recordings go on to AskAllJobs. ask and askSeries turn down blank questions
 * and busy keys, gather the transcripts and fill the inputs with a placeholder client.
 * startWhenClientReady then makes the real client and either reports an error or starts the run. A
 * key is marked in choosing_ while its client is made and in the model's ask jobs afterwards,
 * which together keep a second question out. The save callbacks add the finished answer to the
 * history.
 */
#include "ask/AskJobs.h"

#include "ai/LocalAIServer.h"
#include "app/model/AppModel.h"
#include "app/model/PromptMaterial.h"
#include "ask/AnswerRun.h"
#include "ask/AskAllJobs.h"
#include "ask/AskAllState.h"
#include "ask/AskPrompts.h"
#include "library/Pauses.h"
#include "library/SeriesStore.h"
#include "library/SeriesText.h"
#include "library/SessionStore.h"
#include "library/TranscriptTexts.h"
#include "services/Recorder.h"
#include "services/RecordingPrefs.h"
#include "summary/SlideNotes.h"
#include "summary/SpeakerLabels.h"
#include "summary/WriteLanguage.h"

#include <QDateTime>
#include <QPointer>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Steps after the client: made off the main thread's way, then the run starts
// unless the model is gone or the key got busy meanwhile.
QCoro::Task<> startWhenClientReady(QPointer<AppModel> model, std::shared_ptr<QSet<QString>> choosing, QString key,
                                   AnswerInputs inputs)
{
    // Runs before the first wait, so the key is already marked when ask or askSeries returns. The
    // set is shared, so it stays valid even if the AskJobs object goes away during the wait.
    choosing->insert(key);
    auto making = model->makeClientAsync(std::nullopt);
    const AppModel::ClientChoice client = co_await std::move(making);
    // Taken out before the early returns below, otherwise the key would stay blocked after an
    // error. Nothing waits between here and setAskJob, so no other question on this thread can
    // slip in.
    choosing->remove(key);
    // The model may have been destroyed during the wait, in which case the QPointer is null and
    // must not be used.
    if (!model || model->askJobs().contains(key))
        co_return;
    if (!client.client) {
        model->setError(AppModel::ErrorMap::ask, key, client.error.isEmpty() ? std::nullopt : std::optional(client.error));
        co_return;
    }
    // Can only be asked now, because the answer depends on the profile of the client that was
    // chosen.
    if (const auto text = AskJobs::heldBack(*model, *client.client)) {
        model->setError(AppModel::ErrorMap::ask, key, text);
        co_return;
    }
    // Clears the error of an earlier attempt before the new job appears under the same key.
    model->setError(AppModel::ErrorMap::ask, key, std::nullopt);
    model->setAskJob(key, SummaryJob{AskJobs::tr("正在读转写稿…"), {}});
    // Replaces the placeholder that ask or askSeries put in.
    inputs.client = *client.client;
    auto running = AnswerRun::run(model, std::move(inputs));
    co_await std::move(running);
}

}  // namespace

QString AskJobs::heldBackText()
{
    return tr("正在录音，本机 AI 要等录音结束才能回答。录完再问，或在设置 › AI 接口里换用别的接口。");
}

std::optional<QString> AskJobs::heldBack(AppModel& model, const LLMClient& client)
{
    // Clients other than the built-in model do not use the local server, so a recording does not
    // hold them back.
    if (!client.profile().isLocalAI())
        return std::nullopt;
    const LocalAIServer* server = model.services().chatServer;
    // Either sign is enough: the server reports itself held, or the recorder is running. The
    // second also covers a model without a chat server.
    if ((server && server->isHeld()) || model.recorder().isRecording())
        return heldBackText();
    return std::nullopt;
}

void AskJobs::ask(AppModel& model, const QString& rawQuestion, const QString& id)
{
    // A question of nothing but spaces is dropped without an error, as is one for a key that is
    // already busy.
    const QString question = rawQuestion.trimmed();
    if (question.isEmpty() || model.askJobs().contains(id) || choosing_->contains(id))
        return;
    const std::vector<TranscriptParagraph> paragraphs = model.readableParagraphs(id);
    if (paragraphs.empty()) {
        model.setError(AppModel::ErrorMap::ask, id, tr("转写稿是空的，没有可以回答的内容。"));
        return;
    }
    // Without metadata the language falls back to the summary preference and an empty locale, and
    // no pause markers are added.
    const std::optional<SessionMeta> meta = SessionStore::isValidId(id) ? model.store().meta(id) : std::nullopt;
    const OutputLanguage choice = OutputLanguages::from(meta ? meta->outputLanguage : std::nullopt,
                                                        RecordingPrefs::summaryLanguage());
    const WriteLanguage language = OutputLanguages::writeLanguage(choice, meta ? meta->locale : QString(), paragraphs,
                                                                  model.services().speech->detector());
    // True for every language but Chinese, so it selects the English templates; the language of
    // the answer itself is set through the system prompt.
    const bool english = WriteLanguages::isNonChinese(language);

    // Each step works on the result of the one before: speaker labels, then pause markers, then
    // slides. The language above was chosen from the plain paragraphs, without these additions.
    std::vector<TranscriptParagraph> material = Speakers::labelledDefault(paragraphs, model.speakerFile(id), english);
    if (meta && meta->pauses)
        material = Pauses::insertMarkers(material, *meta->pauses, english);
    material = Slides::mergedIntoParagraphs(material, model.store().slides(id));

    // The save callback keeps this bare pointer, so the store must live until the answer has been
    // saved.
    SessionStore* store = &model.store();
    startWhenClientReady(&model, choosing_, id,
                         {.client = LLMClient(ProviderProfile(), QString()),
                          .question = question,
                          .material = Transcript::stampedLines(material),
                          .earlier = store->askHistory(id),
                          .english = english,
                          .citeNote = {},
                          .parts = [material](qint64 budget) { return PromptMaterial::questionParts(material, budget); },
                          .key = id,
                          .system = Ask::systemPrompt(language),
                          .save =
                              [store, id, question](const QString& answer) {
                                  // The time is taken when the answer is saved, not when the
                                  // question was asked, and is in UTC.
                                  AskHistory::append(QDir(store->folder(id)).filePath(u"ask.json"_s),
                                                     AskEntry{question, answer, QDateTime::currentDateTimeUtc()},
                                                     [&](const std::vector<AskEntry>& all) { store->saveAskHistory(all, id); });
                              },
                          .rules = model.replacementRules()});
}

void AskJobs::askSeries(AppModel& model, const QString& name, const QString& rawQuestion)
{
    const QString question = rawQuestion.trimmed();
    // Jobs, errors and choosing_ all use this key rather than the plain series name.
    const QString key = AppModel::seriesKey(name);
    if (question.isEmpty() || model.askJobs().contains(key) || choosing_->contains(key))
        return;
    const std::vector<SessionMeta> sessions = model.sessionsInSeries(name);
    QStringList ids;
    std::vector<std::vector<TranscriptParagraph>> lists;
    std::vector<TranscriptParagraph> all;
    // A recording without a transcript still adds an empty list, which keeps ids and lists in
    // step: the third session is ids[2] and lists[2] even when the second has no text. The lists
    // supply the material, and ids serve to link the citations in the answer.
    for (const SessionMeta& meta : sessions) {
        ids.append(meta.id);
        lists.push_back(model.readableParagraphs(meta.id));
        all.insert(all.end(), lists.back().begin(), lists.back().end());
    }
    // Some recordings may lack a transcript; only a series with no text at all is refused.
    if (all.empty()) {
        model.setError(AppModel::ErrorMap::ask, key, tr("这个系列里的录音都没有转写稿。"));
        return;
    }
    // Unlike ask, this uses no recording's own output language: the summary preference applies,
    // with the locale most common among the sessions.
    const WriteLanguage language = OutputLanguages::writeLanguage(
        RecordingPrefs::summaryLanguage(), PromptMaterial::mostCommonLocale(sessions).value_or(QString()), all,
        model.services().speech->detector());
    const bool english = WriteLanguages::isNonChinese(language);

    // Fixed now and captured by the callback, so the answer goes to the folder in use when the
    // question was asked.
    const QString root = SeriesStore::folder();
    startWhenClientReady(&model, choosing_, key,
                         {.client = LLMClient(ProviderProfile(), QString()),
                          .question = question,
                          .material = SeriesText::transcriptLines(lists, english),
                          .earlier = SeriesStore::askHistory(name),
                          .english = english,
                          .citeNote = SeriesText::citationNote(english),
                          .parts =
                              [lists, english](qint64 budget) {
                                  return PromptMaterial::seriesQuestionParts(lists, english, budget);
                              },
                          .key = key,
                          .system = Ask::systemPrompt(language),
                          .save =
                              [root, name, question, ids](const QString& answer) {
                                  // A series that never wrote claims its file name now: one whose plain
                                  // name another series holds gets a name of its own.
                                  const auto path = SeriesStore::askHistoryPathToWrite(name, root);
                                  // Without a path to write to, the answer is not added to the
                                  // history.
                                  if (!path)
                                      return;
                                  // Citations become links before the entry is stored, so the
                                  // history file holds the linked form.
                                  AskHistory::append(*path,
                                                     AskEntry{question, SeriesText::linkCitations(answer, ids),
                                                              QDateTime::currentDateTimeUtc()},
                                                     [&](const std::vector<AskEntry>& entries) {
                                                         SeriesStore::saveAskHistory(entries, name, root);
                                                     });
                              },
                          .rules = model.replacementRules()});
}

std::shared_ptr<AskAllState> AskJobs::makeAskAllState(AppModel& model)
{
    // The embedder is replaced only when the model has its own search server. The lambda keeps a
    // bare pointer, so that server must outlive the state.
    auto state = std::make_shared<AskAllState>(AskAllStore::url(model.dataRoot()));
    // The search server the model was given, else the shared one.
    if (LocalAIServer* server = model.services().searchServer)
        state->embedder = [server] { return SearchEmbedder(*server); };
    return state;
}

// This and the operations below pass straight through; neither choosing_ nor heldBack is consulted
// here.
void AskJobs::runAskAllCheck(AppModel& model, const QString& path) { AskAllJobs::runAskAllCheck(model, path); }

void AskJobs::askAll(AppModel& model, const QString& question) { AskAllJobs::askAll(model, question); }

QCoro::Task<> AskJobs::prepareAskIndex(AppModel& model) { return AskAllJobs::prepareAskIndex(&model); }

void AskJobs::clearAskAll(AppModel& model) { AskAllJobs::clearAskAll(model); }

void AskJobs::deleteAskAllEntry(AppModel& model, const AskAllEntry& entry) { AskAllJobs::deleteAskAllEntry(model, entry); }

void AskJobs::deepRead(AppModel& model, const AskAllEntry& entry) { AskAllJobs::deepRead(model, entry); }
