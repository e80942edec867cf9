#pragma once

#include "ui/settings/OptionList.h"

#include <QObject>
#include <QString>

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

    bool stopAtEnd() const { return stopAtEnd_; }
    bool readsTitles() const { return readsTitles_; }
    QString footer() const;
    OptionList& actions() { return actions_; }

    Q_INVOKABLE void chooseAction(const QString& raw);
    Q_INVOKABLE void setStopAtEnd(bool on);
    void refresh();  // whether window titles can be read, again

signals:
    void changed();

private:
    QObject* actionsObject() { return &actions_; }

    OptionList actions_;
    QString action_;
    bool stopAtEnd_;
    bool readsTitles_;
};
