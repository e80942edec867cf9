#pragma once

// What the player views' tests share: media made once per program by FFmpeg,
// a private home per test, views loaded from the Orlatch.Player module into a
// window of their own, and driving them by key and pointer.

#include "player/MediaPlayer.h"
#include "player/PlayerMedia.h"
#include "support/Await.h"
#include "support/TempHome.h"
#include "support/Testing.h"

#include <QPointF>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace PlayerViews {

// The files, made on first use in a folder that lives as long as the program.
struct Media {
    QString audio12;     // 12 s of tone blocks
    QString audio65;     // 65 s
    QString audio130;    // 130 s
    QString counting;    // 8 s counting picture, 320 × 180
    QString wide;        // 16:9 test pattern, 1280 × 720, 20 s
    QString tall;        // tall test pattern, 720 × 1280, 20 s
};
// Null when FFmpeg is missing or could not make them.
const Media* media();

// Loads and waits for the outcome.
void load(MediaPlayer& player, const QString& audio, std::optional<QString> video = std::nullopt, double offset = 0);

// The first visible item of that name under `root`.
QQuickItem* find(QQuickItem* root, const QString& name);
QPoint centre(QQuickItem* item);
// What a screen reader is told of the item.
QString accessibleName(QQuickItem* item);
int accessibleRole(QQuickItem* item);  // a QAccessible::Role
QPoint at(QQuickItem* item, QPointF local);
// Waits for the window's next frame: what changed has been laid out and drawn.
bool nextFrame(QQuickWindow& window);

// An item made from one of the module's views with these initial properties,
// in a window of this size with the kit's ground, shown and active.
class ViewWindow {
public:
    ViewWindow(QQmlEngine& engine, const QString& view, const QVariantMap& properties, QSize size,
               std::optional<QSizeF> itemSize = std::nullopt, QPointF itemAt = {});
    ~ViewWindow();
    bool ready() const { return item_ != nullptr; }
    QQuickWindow& window() { return *window_; }
    QQuickItem* item() { return item_.get(); }
    QQuickItem* find(const QString& name) { return PlayerViews::find(window_->contentItem(), name); }
    // The name of the item with the active focus, empty for none.
    QString focused() const;
    // Presses Tab until the item of that name has the focus; false when it never comes.
    bool tabTo(const QString& name);
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void click(QQuickItem* item, std::optional<QPointF> local = std::nullopt);
    void click(const QString& name) { click(find(name)); }
    void move(QPoint point);

private:
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQuickItem> item_;
};

}  // namespace PlayerViews
