#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QWindow;

// Every motion that loops for as long as something lasts (a spinner's turn, a pulse): it
// steps on one beat of the whole app, about nine steps a second, instead of moving at the
// screen's rate. Each step redraws the window, in software on many desktops, and a window
// whose only motion this is draws nine frames a second instead of sixty. All motions step on
// the same beat, so several in one window still draw nine. A motion stands still (and asks
// for no frame) while its item or the item's window is hidden, and while the desktop asks
// for less motion. Its item is the one it is declared in unless `item` names another.
//
//     Item { id: dot; opacity: 1 - 0.7 * pulse.wave
//            SteppedMotion { id: pulse; running: recording; steps: 16 } }
class SteppedMotion : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    // The steps of one loop: a loop lasts steps × beatMs. One step: no loop, only `value`
    // following `source`, which takes the beat only while the value lags behind.
    Q_PROPERTY(int steps READ steps WRITE setSteps NOTIFY stepsChanged)
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
    // Where the loop is, 0 … steps − 1; 0 while it stands still.
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    // 0 at the loop's start, rising smoothly to 1 half way and back: a pulse. 0 while still.
    Q_PROPERTY(double wave READ wave NOTIFY stepChanged)
    // Stepping now: running, shown, and motion not turned off by the desktop.
    Q_PROPERTY(bool moving READ moving NOTIFY movingChanged)
    // A value fed more often than the beat (a sound level ten times a second): `value` takes
    // `source` on each beat, so it draws in the frames of the window's other motions instead of
    // frames of its own; at once while the desktop asks for less motion.
    Q_PROPERTY(double source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)

public:
    // The app's beat: an eight-spoke spinner turns one spoke a beat, once in 0.9 s.
    static constexpr int beatMs = 112;

    explicit SteppedMotion(QObject* parent = nullptr);
    ~SteppedMotion() override;

    bool running() const { return running_; }
    void setRunning(bool running);
    int steps() const { return steps_; }
    void setSteps(int steps);
    QQuickItem* item() const { return item_; }
    void setItem(QQuickItem* item);
    int step() const { return step_; }
    double wave() const;
    bool moving() const { return moving_; }
    double source() const { return source_; }
    void setSource(double source);
    double value() const { return value_; }

    // Whether the app's beat runs: only while a motion needs it, so an idle window wakes nothing.
    static bool beating();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void runningChanged();
    void stepsChanged();
    void itemChanged();
    void stepChanged();
    void movingChanged();
    void sourceChanged();
    void valueChanged();

private:
    friend class MotionBeat;
    void advance();
    void follow(QQuickItem* item);
    void followWindow();
    void update();
    void take();
    bool needsBeat() const;
    void joinOrLeave();

    bool running_ = false;
    int steps_ = 8;
    int step_ = 0;
    bool moving_ = false;
    double source_ = 0;
    double value_ = 0;
    bool complete_ = false;
    bool itemSet_ = false;
    QPointer<QQuickItem> item_;
    QPointer<QWindow> window_;
    QMetaObject::Connection itemVisible_, itemWindow_, windowVisibility_;
};
