#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QQmlEngine>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <memory>

#include <QQuickWindow>
class QuickTip;

// Where a tip of `size` goes for an anchor at `anchor` (both in screen
// coordinates, y down) on a screen whose free area is `visible`: 6 above the
// anchor and centred on it; below it when it would cross the top; at least 4
// from the left and right edges, the right edge winning.
QPointF tipPosition(const QRectF& anchor, const QSizeF& size, const QRectF& visible);

// The one controller of the app's hover tips. It owns one top-level tip
// window that never takes focus or input, and decides when a tip shows
// (0.3 s after entering, at once within 0.6 s of the last tip closing), where,
// and when it goes (leaving, a click, a key, a scroll, the anchor going).
class TipCenter : public QObject {
    Q_OBJECT

public:
    static TipCenter& shared();
    ~TipCenter() override;

    void hover(QuickTip* anchor);
    void dismiss(QuickTip* anchor);
    void show(QuickTip* anchor);
    void hide();
    // The anchor's text changed.
    void textChanged(QuickTip* anchor);

    bool isShowing() const;
    QuickTip* current() const { return current_; }
    // The tip window, once a tip was first asked for.
    QQuickWindow* window() const { return window_.get(); }

    static constexpr int showDelayMs = 300;
    static constexpr int followMs = 600;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TipCenter();
    QQuickWindow* ensureWindow(QuickTip* anchor);

    QPointer<QuickTip> current_;
    QTimer pending_;
    QElapsedTimer lastHidden_;  // invalid: the distant past
    bool monitoring_ = false;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    QMetaObject::Connection windowWatch_;
};
