#pragma once

#include <QObject>
#include <QString>

class AppModel;

// The record page's frame: the setup while the recorder is idle, the live view
// from the first moment of a start until the recording is saved, with the
// "录制中" header above the live view.
class RecordPaneModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QString headerTrailing READ headerTrailing NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)

public:
    explicit RecordPaneModel(AppModel& model, QObject* parent = nullptr);

    bool busy() const;
    QString headerTitle() const;     // "录制中" while busy, else empty
    QString headerTrailing() const;  // "<record hot key> 停止" only while recording
    // What the setup or the live view, still to come, will hold.
    QString placeholder() const;

signals:
    void changed();

private:
    AppModel& model_;
};
