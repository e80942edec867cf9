/*
 * Ties the showing hint to its control and paints the layer around it. Items marked with an anchor
 * id enter a shared registry, where SpotlightTracker looks up the id its center names as active.
 * On each frame, and whenever the active hint or the window changes, the tracker measures how much
 * of that item is visible, tells the center whether the hint counts as drawn, and publishes the
 * target rectangle. SpotlightDim and SpotlightTail are plain painted shapes that take their
 * geometry and colour through properties.
 */
#include "ui/onboarding/SpotlightItems.h"

#include "ui/onboarding/SpotlightCenter.h"
#include "ui/onboarding/SpotlightLayout.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr double holeRadius = 9;

// The item pointer turns null when the item is destroyed. The owner is a raw pointer used only for
// comparison, never dereferenced.
struct AnchorEntry {
    QString id;
    QPointer<QQuickItem> item;
    const SpotlightAnchor* owner;
};

std::vector<AnchorEntry>& anchorEntries()
{
    static std::vector<AnchorEntry> entries;
    return entries;
}

void forgetAnchor(const SpotlightAnchor* owner)
{
    auto& entries = anchorEntries();
    // Entries whose item has died are swept out on the same pass, whoever owned them.
    std::erase_if(entries, [owner](const AnchorEntry& e) { return e.owner == owner || !e.item; });
}

QPainterPath holePath(const QRectF& hole)
{
    QPainterPath path;
    path.addRoundedRect(hole, holeRadius, holeRadius);
    return path;
}

}  // namespace

// The item the anchor is attached to becomes its QObject parent, which setAnchor() reads back and
// which deletes the anchor.
SpotlightAnchor::SpotlightAnchor(QObject* owner) : QObject(owner) {}

SpotlightAnchor::~SpotlightAnchor() { forgetAnchor(this); }

void SpotlightAnchor::setAnchor(const QString& id)
{
    if (id == anchor_)
        return;
    anchor_ = id;
    // The old entry goes first, so an anchor has at most one. An empty id therefore just
    // unregisters the item, and a changed id moves it to the end, where find() looks first.
    forgetAnchor(this);
    if (auto* item = qobject_cast<QQuickItem*>(parent()); item && !id.isEmpty())
        anchorEntries().push_back({id, item, this});
    emit anchorChanged();
}

QQuickItem* SpotlightAnchor::find(const QString& id)
{
    const auto& entries = anchorEntries();
    // Searched from the back, so the latest registration wins; when it goes, an earlier living
    // item with the same id is found again.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->id == id && it->item)
            return it->item;
    return nullptr;
}

SpotlightAnchor* Spotlight::qmlAttachedProperties(QObject* object) { return new SpotlightAnchor(object); }

SpotlightTracker::SpotlightTracker(QQuickItem* parent) : QQuickItem(parent) { follow(); }

SpotlightTracker::~SpotlightTracker()
{
    if (drawn_ && center_)
        center_->setDrawn(false);
}

QObject* SpotlightTracker::centerObject() const { return center_.data(); }

void SpotlightTracker::setCenterObject(QObject* center)
{
    auto* given = qobject_cast<SpotlightCenter*>(center);
    // Null is not cut short here: it goes on to follow(), which then binds to the shared center.
    // An object of another type is cast to null and ends the same way.
    if (given == center_ && given)
        return;
    center_ = given;
    follow();
    emit centerChanged();
}

SpotlightCenter& SpotlightTracker::center() const { return center_ ? *center_ : SpotlightCenter::shared(); }

void SpotlightTracker::follow()
{
    // The old connection must go first, or the tracker would still react to the previous center.
    // The constructor comes through here too, so creating a tracker already makes the shared
    // center.
    disconnect(activity_);
    activity_ = connect(&center(), &SpotlightCenter::activeChanged, this, &SpotlightTracker::track);
    if (window_)
        center().setMainWindow(window_);
    track();
}

QRectF SpotlightTracker::hole() const { return SpotlightLayout::hole(target_); }

double SpotlightTracker::anchorX() const { return SpotlightLayout::anchorX(target_, center().pointAtTrailing()); }

QString SpotlightTracker::text() const { return center().text(); }

QVariantMap SpotlightTracker::place(const QRectF& hole, const QSizeF& bubble, const QRectF& bounds, double anchorX)
{
    const SpotlightLayout::Placement p = SpotlightLayout::place(hole, bubble, bounds, anchorX);
    return {{u"x"_s, p.origin.x()}, {u"y"_s, p.origin.y()}, {u"below"_s, p.below}, {u"tailX"_s, p.tailX}};
}

void SpotlightTracker::close() { center().closeActive(); }

QRectF SpotlightTracker::visibleRect(const QQuickItem& item)
{
    QRectF visible = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    // Only ancestors with clip set cut the rectangle down; others let their children paint outside
    // them. The loop stops once nothing is left.
    for (const QQuickItem* up = item.parentItem(); up && !visible.isEmpty(); up = up->parentItem())
        if (up->clip())
            visible &= up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
    if (const QQuickWindow* window = item.window())
        visible &= QRectF(0, 0, window->width(), window->height());
    return visible;
}

void SpotlightTracker::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change != ItemSceneChange)
        return;
    // Frames of the window being left must no longer call track(). The new window is null when the
    // item leaves the scene; track() below then reports the hint as not drawn.
    disconnect(frames_);
    window_ = data.window;
    if (window_) {
        // afterAnimating comes on the GUI thread once animations have advanced and before the
        // scene is synchronised, so the hole follows a moving control within the same frame.
        frames_ = connect(window_, &QQuickWindow::afterAnimating, this, &SpotlightTracker::track);
        center().setMainWindow(window_);
    }
    track();
}

void SpotlightTracker::track()
{
    SpotlightCenter& c = center();
    QRectF target;
    bool drawn = false;
    if (c.showing() && window_ && isVisible()) {
        QQuickItem* item = SpotlightAnchor::find(c.activeID());
        if (item && item->window() == window_ && item->isVisible() && item->width() > 0 && item->height() > 0) {
            const QRectF shown = visibleRect(*item);
            const double area = item->width() * item->height();
            // At least half must show. Of a 100 by 40 item, area 4000, a visible 60 by 40 part
            // gives 2400 and passes the limit of 2000; 40 by 40 gives 1600 and does not.
            drawn = !shown.isEmpty() && shown.width() * shown.height() >= area / 2;
            if (drawn)
                target = item->mapRectToItem(this, QRectF(0, 0, item->width(), item->height()));
        }
    }
    // Reported before the early return below, because the center clears its own flag whenever a
    // hint starts or ends and needs the value even if this tracker's has not changed.
    c.setDrawn(drawn);
    // Gone from view: the last place stays, so the layer fades out where it was.
    if (!drawn)
        target = target_;
    // With a call on every frame, this keeps bindings from being evaluated again while nothing
    // moves.
    if (drawn == drawn_ && target == target_)
        return;
    drawn_ = drawn;
    target_ = target;
    emit trackChanged();
}

SpotlightDim::SpotlightDim(QQuickItem* parent) : ShownPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

void SpotlightDim::setHole(const QRectF& hole)
{
    if (hole == hole_)
        return;
    hole_ = hole;
    update();
    emit holeChanged();
}

void SpotlightDim::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
    emit colorChanged();
}

void SpotlightDim::paint(QPainter* painter)
{
    QPainterPath path;
    // A point in the hole lies inside both the rectangle and the rounded shape, an even count, and
    // so stays unpainted.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(0, 0, width(), height()));
    path.addPath(holePath(hole_));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, color_);
}

bool SpotlightDim::contains(const QPointF& point) const
{
    // Uses the same path as paint(), so presses pass exactly where the dim is open. With a large
    // hole starting at (100, 100), the point (101, 101) is about 11.3 from the corner's centre
    // (109, 109), beyond the radius of 9, and still belongs to the dim.
    return ShownPaintedItem::contains(point) && !holePath(hole_).contains(point);
}

// QQuickItem ignores presses by default; accepting keeps the press from the items below and makes
// the release come here.
void SpotlightDim::mousePressEvent(QMouseEvent* event) { event->accept(); }

void SpotlightDim::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A press dragged into the hole or off the item before release is not a click.
    if (contains(event->position()))
        emit clicked();
}

SpotlightTail::SpotlightTail(QQuickItem* parent) : ShownPaintedItem(parent) { setAntialiasing(true); }

void SpotlightTail::setUp(bool up)
{
    if (up == up_)
        return;
    up_ = up;
    update();
    emit shapeChanged();
}

void SpotlightTail::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
    emit shapeChanged();
}

void SpotlightTail::paint(QPainter* painter)
{
    const double w = width();
    const double h = height();
    QPainterPath path;
    // Item y grows downwards, so the upward tail has its base at h and its tip at 0: 16 by 8 gives
    // (0, 8), (8, 0), (16, 8).
    if (up_) {
        path.moveTo(0, h);
        path.lineTo(w / 2, 0);
        path.lineTo(w, h);
    } else {
        path.moveTo(0, 0);
        path.lineTo(w / 2, h);
        path.lineTo(w, 0);
    }
    path.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, color_);
}
