#pragma once

#include "app/model/AppServices.h"
#include "library/AskEntry.h"

#include <QCoreApplication>
#include <QSet>

#include <memory>

// Asking one recording or a series: the model's ask operations, which set up an
// answer run from the recording's or the series' transcripts.
class AskJobs : public AskService {
    Q_DECLARE_TR_FUNCTIONS(AskJobs)

public:
    void ask(AppModel& model, const QString& question, const QString& id) override;
    void askSeries(AppModel& model, const QString& name, const QString& question) override;
    // Asking all recordings: the state and the batch check of AskAllJobs.
    std::shared_ptr<AskAllState> makeAskAllState(AppModel& model) override;
    void runAskAllCheck(AppModel& model, const QString& path) override;
    void askAll(AppModel& model, const QString& question) override;
    QCoro::Task<> prepareAskIndex(AppModel& model) override;
    void clearAskAll(AppModel& model) override;
    void deleteAskAllEntry(AppModel& model, const AskAllEntry& entry) override;
    void deepRead(AppModel& model, const AskAllEntry& entry) override;

    // The built-in model waits while a recording holds its server: the text that
    // says so at once, or none when the client can answer now.
    static std::optional<QString> heldBack(AppModel& model, const LLMClient& client);
    static QString heldBackText();

private:
    // Keys whose client is being made (the key may come from a slow keyring): a
    // second question meanwhile is dropped as while its answer is written.
    std::shared_ptr<QSet<QString>> choosing_ = std::make_shared<QSet<QString>>();
};

// A question history kept in one file (ask.json, Series/<name>.ask.json).
namespace AskHistory {

// Reads the file again and appends the entry to what could be read of it. When
// some of it could not be read, the file as it was is first kept beside it as
// "<file>.unreadable-<yyyyMMdd-HHmmss>", so that no answer is lost for good.
// `write` stores the list in the file's own form. Failures are dropped.
void append(const QString& path, const AskEntry& entry, const std::function<void(const std::vector<AskEntry>&)>& write);

}  // namespace AskHistory
