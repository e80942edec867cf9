#pragma once

#include "ui/settings/ModelSection.h"

#include <functional>

// "本机 AI": the small chat model that runs on this computer and serves as the
// built-in profile; it can be made the one in use, and warns where memory is short.
class LocalAISection : public ModelSection {
    Q_OBJECT

public:
    LocalAISection(const SettingsServices& services, QObject* parent = nullptr);

    QString title() const override;
    QString footer() const override;
    QString deleteTitle() const override;
    QString deleteMessage() const override;
    QString note() const override;

    static QString memoryWarning();

protected:
    QString downloadLabel() const override;
    bool canActivate() const override { return true; }
    bool isInUse() const override;
    void activate() override;
    bool retriesAfterFailure() const override { return false; }

private:
    ProviderStore& store_;
    qint64 memory_ = 0;
};
