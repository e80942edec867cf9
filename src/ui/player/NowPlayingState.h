/*
 * Holds a span and a player for one mark and derives a single flag from them. The setters and the
 * player's signals all lead to update(), which applies isLit() to the current values, so the order
 * in which the properties are set does not matter.
 */
#pragma once

#include "ui/player/PlayerTypes.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// Whether one paragraph [start, end) is playing now: lit while the player
// plays and start ≤ time < end. Behind NowPlayingMark.
class NowPlayingState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MediaPlayer* player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(double start READ start WRITE setStart NOTIFY spanChanged)
    Q_PROPERTY(double end READ end WRITE setEnd NOTIFY spanChanged)
    Q_PROPERTY(bool lit READ lit NOTIFY litChanged)

public:
    explicit NowPlayingState(QObject* parent = nullptr) : QObject(parent) {}

    MediaPlayer* player() const { return player_; }
    void setPlayer(MediaPlayer* player);
    double start() const { return start_; }
    void setStart(double start);
    double end() const { return end_; }
    void setEnd(double end);
    bool lit() const { return lit_; }

    // The end is exclusive, so of the neighbours [0, 5) and [5, 9) only the second is lit at 5. A
    // span with end equal to start is never lit.
    static bool isLit(double start, double end, double time, bool playing)
    {
        return playing && start <= time && time < end;
    }

signals:
    void playerChanged();
    void spanChanged();
    void litChanged();

private:
    void update();

    QPointer<MediaPlayer> player_;
    QMetaObject::Connection timeConnection_, playingConnection_;
    double start_ = 0;
    double end_ = 0;
    bool lit_ = false;
};
