#pragma once

#include "app/model/AppServices.h"
#include "exchange/ImportWorker.h"

#include <functional>

class ShareCenter;

// The app core's hooks of import, export and sharing, plugged in by the program.
class ExchangeJobs : public ExchangeService {
public:
    // `share` gives the share client that follows each report page write; none: no sharing.
    // `ask` asks the user before the link downloader is first fetched; none: it is not fetched.
    explicit ExchangeJobs(std::function<ShareCenter*()> share = {}, ImportWorker::Question ask = {})
        : share_(std::move(share)), ask_(std::move(ask))
    {
    }

    std::optional<QString> subtitles(AppModel& model, const QString& id, bool vtt, bool bilingual) override;
    void updateNotesCopy(AppModel& model, const SessionMeta& meta) override;
    // The page written, then the share client told, so that a shared page follows it.
    std::optional<QString> writeReportPage(AppModel& model, const QString& id) override;
    void startImportWorker(AppModel& model, bool demo) override;
    void cancelImport(AppModel& model, const QUuid& id) override;

private:
    std::function<ShareCenter*()> share_;
    ImportWorker::Question ask_;
};
