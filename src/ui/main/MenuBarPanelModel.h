#pragma once

#include <QObject>
#include <QString>

class Recorder;

// What the menu-bar panel shows of the recorder, and its one action: stop.
class MenuBarPanelModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString clock READ clock NOTIFY changed)
    Q_PROPERTY(bool canStop READ canStop NOTIFY changed)

public:
    explicit MenuBarPanelModel(Recorder& recorder, QObject* parent = nullptr);

    QString status() const;
    QString clock() const;  // the elapsed time while recording, else empty
    bool canStop() const;

    Q_INVOKABLE void stop();

signals:
    void changed();

private:
    Recorder& recorder_;
};
