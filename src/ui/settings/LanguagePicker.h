#pragma once

#include "ui/settings/OptionList.h"

#include <QObject>
#include <QString>

#include <functional>

// The interface language: follow the desktop, English or Chinese. A choice is
// stored at once and takes effect at the next start; after a change the picker
// offers to start the app again.
class LanguagePicker : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* options READ optionsObject CONSTANT)
    Q_PROPERTY(QString choice READ choice NOTIFY changed)
    Q_PROPERTY(bool restartOffered READ hasChanged NOTIFY changed)

public:
    // `relaunch` starts the app again.
    explicit LanguagePicker(std::function<void()> relaunch, QObject* parent = nullptr);

    const QString& choice() const { return choice_; }
    bool hasChanged() const { return changed_; }
    OptionList& options() { return options_; }

    Q_INVOKABLE void choose(const QString& code);
    Q_INVOKABLE void relaunch();

signals:
    void changed();

private:
    QObject* optionsObject() { return &options_; }

    OptionList options_;
    std::function<void()> relaunch_;
    QString choice_;
    bool changed_ = false;
};
