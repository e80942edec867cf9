#pragma once

#include "ui/settings/OptionList.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class SettingsPane;

// "会议": what the app does when a meeting starts and whether such a recording
// stops with the meeting. Its footer adds, while window titles cannot be read
// here, that browser meetings are not found.
class MeetingSection : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* actions READ actionsObject CONSTANT)
    Q_PROPERTY(bool stopAtEnd READ stopAtEnd NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)

public:
    MeetingSection(SettingsPane& pane, QObject* parent);
    ~MeetingSection() override;

    bool stopAtEnd() const { return stopAtEnd_; }
    bool readsTitles() const { return readsTitles_; }
    QString footer() const;
    OptionList& actions() { return actions_; }

    Q_INVOKABLE void chooseAction(const QString& raw);
    Q_INVOKABLE void setStopAtEnd(bool on);
    // Whether window titles can be read, asked again off the main thread (it opens a
    // connection to the display); `changed` once the answer differs.
    QCoro::Task<> refresh();

signals:
    void changed();

private:
    QObject* actionsObject() { return &actions_; }

    OptionList actions_;
    QString action_;
    bool stopAtEnd_;
    bool readsTitles_ = true;  // until the display answered: no word of what may be missing
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
