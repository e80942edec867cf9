#pragma once

#include "exchange/ShareHost.h"

class AppModel;

// The share client's view of the app: the model's library, its report jobs and
// errors, and the report page rendered for sharing.
class ModelShareHost : public ShareHost {
public:
    explicit ModelShareHost(AppModel& model) : model_(model) {}

    SessionStore& store() override;
    std::optional<QString> sharedPage(const QString& id, const QString& site,
                                      const std::optional<QString>& pageAddress) override;
    bool reportIsChinese(const QString& id) override;
    // report.json's change time and size with the page style: what the shared page is made of.
    QString reportStamp(const QString& id) override;
    bool reportReadable(const QString& id) override;
    void startReport(const QString& id) override;
    bool reportRunning(const QString& id) override;
    std::optional<QString> reportError(const QString& id) override;
    void log(const QString& line) override;

private:
    AppModel& model_;
};
