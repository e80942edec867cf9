#pragma once

#include "screen/ContentFilter.h"
#include "screen/RangeChoice.h"
#include "services/ScreenMode.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

// The model behind the range panel: the picked window or display, the range
// (the whole window, the whole display, or a region drawn on the still frame),
// and the drawing of that region. Main thread only. The panel's view (a QML
// window) binds to it and calls one operation per action.
class RangeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int range READ rangeIndex NOTIFY changed)
    Q_PROPERTY(QStringList rangeLabels READ rangeLabels NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString castNote READ castNote NOTIFY changed)
    Q_PROPERTY(QString readout READ readout NOTIFY changed)
    Q_PROPERTY(bool canStart READ startEnabled NOTIFY changed)
    Q_PROPERTY(bool picking READ picking NOTIFY changed)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY changed)
    Q_PROPERTY(QSize previewSize READ previewSize NOTIFY changed)
    Q_PROPERTY(QRectF box READ boxOrEmpty NOTIFY changed)
    Q_PROPERTY(bool hasBox READ hasBox NOTIFY changed)
    Q_PROPERTY(bool drawing READ drawing NOTIFY changed)
    Q_PROPERTY(int viewWidth READ viewWidth NOTIFY changed)

public:
    struct Shot {
        std::optional<ContentFilter> filter;  // absent only in the demonstration
        QImage image;                         // null when the grab failed
        QSizeF size;                          // of the content, in points
        bool isDisplay = false;
    };

    RangeModel(const Shot& shot, ScreenRange preferred, QObject* parent = nullptr);

    static QString rangeLabel(ScreenRange range);
    // "{{x, y}, {w, h}}" and back; none for text that names no non-empty rectangle.
    static QString rectText(const QRectF& r);
    static std::optional<QRectF> rectFromText(const QString& text);

    // --- State ---
    const std::optional<Shot>& windowShot() const { return window_; }
    const std::optional<Shot>& displayShot() const { return display_; }
    ScreenRange range() const { return range_; }
    ScreenRange base() const { return base_; }
    const std::optional<QRectF>& box() const { return box_; }
    bool picking() const { return picking_; }

    // --- Derived ---
    const Shot* baseShot() const;
    QSize previewSize() const;
    std::optional<QString> regionKey() const;
    std::optional<QRect> region() const;
    bool canStart() const;

    // --- Actions ---
    void restoreRegion();
    void chooseRange(ScreenRange range);  // may start a second pick for the display
    void start();                         // "开始录制" and Return
    Q_INVOKABLE void skip() { finish(RangeChoice{}); }  // "不录画面", Escape, the close button
    Q_INVOKABLE void chooseRangeAt(int index);
    Q_INVOKABLE void startRecording() { start(); }
    void setBox(const std::optional<QRectF>& box);

    // Drawing on the canvas (preview coordinates): every movement of a drag, then its end.
    Q_INVOKABLE void dragChanged(QPointF start, QPointF location);
    Q_INVOKABLE void dragEnded() { drag_ = std::monostate{}; }

    // Set by the panel: the answer, and hiding and showing it around a second pick.
    std::function<void(RangeChoice)> finish = [](RangeChoice) {};
    std::function<void()> hidePanel = [] {};
    std::function<void()> showPanel = [] {};
    // A second pick for the whole display; set by the picker (the real one, or a test's).
    std::function<QCoro::Task<std::optional<Shot>>()> pickDisplay;

    // --- For the view ---
    int rangeIndex() const;
    QStringList rangeLabels() const;
    QString hint() const;
    // What a recording granted by the desktop's screen cast portal cannot do; empty on X11.
    QString castNote() const;
    QString readout() const;
    bool startEnabled() const { return canStart() && !picking_; }
    bool hasImage() const;
    QRectF boxOrEmpty() const { return box_.value_or(QRectF()); }
    bool hasBox() const { return box_.has_value(); }
    bool drawing() const;
    int viewWidth() const;
    const QImage& baseImage() const;

    // The first answer, once given.
    const std::optional<RangeChoice>& answer() const { return answer_; }
    void answer(RangeChoice choice);

signals:
    void changed();
    void answered();

private:
    QCoro::Task<> pickAgain();
    std::vector<ScreenRange> segments() const;

    struct NewBox {
        QPointF from;
    };
    struct MoveBox {
        QRectF box;
    };
    struct Corner {
        QPointF fixed;
    };

    std::optional<Shot> window_;
    std::optional<Shot> display_;
    ScreenRange range_ = ScreenRange::window;
    ScreenRange base_ = ScreenRange::window;
    std::optional<QRectF> box_;
    bool picking_ = false;
    std::optional<RangeChoice> answer_;
    std::variant<std::monostate, NewBox, MoveBox, Corner> drag_;
};
