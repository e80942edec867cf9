#pragma once

#include <QObject>
#include <QTimer>

// Whether the caption view shows its controls: from the pointer's entry until
// 1.2 s after it left the panel.
class CaptionHover : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool inside READ inside NOTIFY insideChanged)

public:
    explicit CaptionHover(QObject* parent = nullptr);

    bool inside() const { return inside_; }
    bool leaving() const { return leaving_.isActive(); }
    static constexpr int leaveDelayMs = 1200;

    Q_INVOKABLE void enter();
    Q_INVOKABLE void leave();
    // The window closed the panel: hidden at once, no pending hide.
    void reset();

signals:
    void insideChanged();

private:
    void setInside(bool inside);
    bool inside_ = false;
    QTimer leaving_;  // monotonic
};
