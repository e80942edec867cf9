/*
 * Lets several callers wait for the end of one run, and starts the page's state from the saved
 * history with the local search model as default.
 */
#include "ask/AskAllState.h"

#include "ai/LocalAIModel.h"

#include <qcoro/qcorosignal.h>

QCoro::Task<> TaskJoin::wait(std::shared_ptr<TaskJoin> join)
{
    if (!join || join->isDone())
        co_return;
    auto ended = qCoro(join.get(), &TaskJoin::finished);
    co_await std::move(ended);
}

AskAllState::AskAllState(const QString& historyPath, QObject* parent)
    : QObject(parent), historyPath_(historyPath), entries_(AskAllStore::load(historyPath))
{
    searchModelReady = [] { return LocalAIModel::search().isReady(); };
    embedder = [] { return SearchEmbedder::shared(); };
}

void AskAllState::updateJob(const std::function<void(Job&)>& change)
{
    if (!job_)
        return;
    // Edits a copy, so that willChange is emitted before the published job differs.
    Job next = *job_;
    change(next);
    setJob(std::move(next));
}
