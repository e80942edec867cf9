#pragma once

#include "ui/settings/ModelSection.h"

// "查找模型": the on-device embedding model with which asking all recordings finds
// passages by meaning.
class SearchModelSection : public ModelSection {
    Q_OBJECT

public:
    SearchModelSection(const SettingsServices& services, QObject* parent = nullptr);

    QString title() const override;
    QString footer() const override;
    QString deleteTitle() const override;
    QString deleteMessage() const override;

protected:
    QString downloadLabel() const override;
    bool retriesAfterFailure() const override { return true; }
};
