#pragma once

#include "library/Mark.h"
#include "ui/player/PlayerTypes.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

// The view model of the page's thin timeline: the played part, a tick for
// each mark, and while the pointer is over it a knob and a bubble with what was
// said there (or the mark there). A click or drag seeks; a click near a tick
// plays from 10 s before the mark. Seeks of a drag go out at most every 50 ms,
// the last one always, so a fast drag does not flood the player.
class ScrubStrip : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ScrubStripModel)
    QML_UNCREATABLE("the page makes its strip")
    Q_PROPERTY(MediaPlayer* player READ player CONSTANT)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY geometryChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(double trackHeight READ trackHeight NOTIFY activeChanged)
    Q_PROPERTY(double playedWidth READ playedWidth NOTIFY progressChanged)
    Q_PROPERTY(double knobX READ knobX NOTIFY progressChanged)
    Q_PROPERTY(QVariantList ticks READ ticks NOTIFY geometryChanged)
    Q_PROPERTY(bool bubbleShown READ bubbleShown NOTIFY bubbleChanged)
    Q_PROPERTY(QString bubbleSymbol READ bubbleSymbol NOTIFY bubbleChanged)
    Q_PROPERTY(QString bubbleTime READ bubbleTime NOTIFY bubbleChanged)
    Q_PROPERTY(QString bubbleText READ bubbleText NOTIFY bubbleChanged)
    Q_PROPERTY(double bubbleX READ bubbleX NOTIFY bubbleChanged)
    Q_PROPERTY(double bubbleWidth READ bubbleWidth WRITE setBubbleWidth NOTIFY bubbleChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY progressChanged)

public:
    using Said = std::function<std::optional<QString>(double time)>;
    static constexpr double height = 16;
    static constexpr double markLead = 10;         // a mark plays from this much before it
    static constexpr double clickTravel = 2;       // points: less is a click
    static constexpr int seekIntervalMs = 50;      // at most one seek this often while dragging

    explicit ScrubStrip(MediaPlayer& player, QObject* parent = nullptr);

    void setMarks(std::vector<Mark> marks);
    void setSaid(Said said);

    MediaPlayer* player() const { return &player_; }
    double width() const { return width_; }
    void setWidth(double width);
    bool active() const { return hoverX_.has_value() || dragging_; }
    double trackHeight() const { return active() ? 6 : 3; }
    double playedWidth() const;
    double knobX() const;
    QVariantList ticks() const;
    bool bubbleShown() const { return bubbleShown_; }
    QString bubbleSymbol() const { return bubbleSymbol_; }
    QString bubbleTime() const { return bubbleTime_; }
    QString bubbleText() const { return bubbleText_; }
    double bubbleX() const;
    double bubbleWidth() const { return bubbleWidth_; }
    void setBubbleWidth(double width);
    QString timeText() const;  // the playback time, for screen readers

    std::optional<double> hoverX() const { return hoverX_; }
    bool dragging() const { return dragging_; }

    // The pointer, in the strip's own coordinates.
    Q_INVOKABLE void hover(double x);
    Q_INVOKABLE void leave();
    Q_INVOKABLE void drag(double x);                  // every change of a press or drag
    Q_INVOKABLE void release(double x, double travel);
    Q_INVOKABLE void cancel();                        // a press taken away before its release
    // Arrow keys: 5 s back or forward.
    Q_INVOKABLE void step(int direction);
    // On screen: the demo key "KestScrubHover" places the pointer at that fraction.
    Q_INVOKABLE void appear();

signals:
    void geometryChanged();
    void activeChanged();
    void progressChanged();
    void bubbleChanged();
    void sought(double time);  // each seek the strip sends to the player

private:
    void setHoverX(std::optional<double> x);
    void setDragging(bool dragging);
    void seekTo(double time);
    void flushSeek();
    void updateBubble();
    std::vector<double> markTimes() const;

    MediaPlayer& player_;
    std::vector<Mark> marks_;
    Said said_;
    double width_ = 0;
    std::optional<double> hoverX_;
    std::optional<double> demoHover_;  // the demo key's fraction, until the strip has a width
    bool dragging_ = false;
    double bubbleWidth_ = 0;
    bool bubbleShown_ = false;
    QString bubbleSymbol_;
    QString bubbleTime_;
    QString bubbleText_;
    std::optional<double> pendingSeek_;
    QElapsedTimer sinceSeek_;
    QTimer seekTimer_;
};
