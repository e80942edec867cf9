#include "ui/kit/Teardown.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaType>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

constexpr int loaderLoading = 2;  // Loader.Loading

// Qt Quick's own types by their meta-objects (their classes are private): a pointer walk, where
// `inherits()` compares names, over every object of a page in the turn it is replaced.
bool isA(const QObject* object, const char* type)
{
    const QMetaObject* meta = QMetaType::fromName(QByteArray(type) + '*').metaObject();
    return meta ? object->metaObject()->inherits(meta) : object->inherits(type);
}
bool isLoader(const QObject* object)
{
    static const QMetaObject* meta = QMetaType::fromName("QQuickLoader*").metaObject();
    return meta ? object->metaObject()->inherits(meta) : isA(object, "QQuickLoader");
}
bool isRepeater(const QObject* object)
{
    static const QMetaObject* meta = QMetaType::fromName("QQuickRepeater*").metaObject();
    return meta ? object->metaObject()->inherits(meta) : isA(object, "QQuickRepeater");
}
bool isPopup(const QObject* object)
{
    static const QMetaObject* meta = QMetaType::fromName("QQuickPopup*").metaObject();
    return meta ? object->metaObject()->inherits(meta) : isA(object, "QQuickPopup");
}

// Taken off Qt's deferred deletion into ours: no parent, owned by C++ (never by the JS collector).
void hold(QObject* object)
{
    QCoreApplication::removePostedEvents(object, QEvent::DeferredDelete);
    if (object->parent())
        object->setParent(nullptr);
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
}

// Hidden by itself before its loader lets it go: taken from its hidden parent, it would be shown
// again for a moment through its whole tree (a web view among it) before the loader hides it.
void hideFirst(QObject* object)
{
    if (auto* item = qobject_cast<QQuickItem*>(object))
        item->setVisible(false);
}

// The Loaders and Repeaters under `object` that are not inside another one: what empties first.
// Nothing else goes before the object that holds it: a control's or a layout's own pointers and
// its style's bindings reach into its children while they are attached, so an item leaves its
// holder only through the holder's own way of letting go.
void collectParts(QObject* object, std::vector<QObject*>& out)
{
    for (QObject* child : object->children()) {
        if (isLoader(child) || isRepeater(child))
            out.push_back(child);
        else
            collectParts(child, out);
    }
}

}  // namespace

Teardown::Teardown(QObject* parent) : QObject(parent)
{
    beat_.setInterval(0);
    connect(&beat_, &QTimer::timeout, this, &Teardown::slice);
    // Quitting: nothing is left for later.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Teardown::finishAll);
}

Teardown& Teardown::shared()
{
    static Teardown* teardown = new Teardown(QCoreApplication::instance());
    return *teardown;
}

Teardown* Teardown::create(QQmlEngine*, QJSEngine*)
{
    Teardown* teardown = &shared();
    QQmlEngine::setObjectOwnership(teardown, QQmlEngine::CppOwnership);
    return teardown;
}

void Teardown::takeDown(QObject* part, QObject* loader)
{
    if (!part)
        return;
    hold(part);
    // Nothing of it shows or is made from now on: its popups and windows close, and what its
    // loaders are still making is dropped (as its deletion would have dropped it).
    const QList<QObject*> inside = part->findChildren<QObject*>();
    for (QObject* object : inside) {
        if (isPopup(object) && object->property("visible").toBool())
            QMetaObject::invokeMethod(object, "close");
        else if (auto* window = qobject_cast<QWindow*>(object))
            window->hide();
    }
    if (auto* window = qobject_cast<QWindow*>(part))
        window->hide();
    // A loader still making its part goes at once, as the page's deletion would have taken it: told to
    // drop the part instead, it would leave the half-made part inside itself, hidden, for a deletion
    // that then shows it again through its layouts while they are going (a crash).
    // A web view goes at once too: it asks its QML engine, through the context its loader made for it,
    // for each navigation's request object, and that context goes as soon as the loader lets go of it
    // (a navigation then crashed, reaching for an engine no longer there).
    std::vector<QPointer<QObject>> atOnce;
    for (QObject* object : inside)
        if ((isLoader(object) && object->property("status").toInt() == loaderLoading) || isA(object, "QQuickWebEngineView"))
            atOnce.emplace_back(object);
    for (const QPointer<QObject>& object : atOnce)
        delete object.data();

    Part taken{part, loader, loader != nullptr, {}};
    taken.stack.push_back({part, Work::Kind::expand});
    parts_.push_back(std::move(taken));
    if (loader) {
        if (loader->metaObject()->indexOfSignal("statusChanged()") >= 0)
            connect(loader, SIGNAL(statusChanged()), this, SLOT(loaderMoved()), Qt::UniqueConnection);
        connect(loader, &QObject::destroyed, this, &Teardown::finishOrphans, Qt::UniqueConnection);
    }
    schedule();
}

void Teardown::keepUntilDown(QObject* state)
{
    if (!state)
        return;
    // Its lists say no more to the views still holding them (a row they would make now would be made
    // in a view whose bindings are gone), nor it to anyone; what works inside it stays as it was.
    state->blockSignals(true);
    for (QAbstractItemModel* list : state->findChildren<QAbstractItemModel*>())
        list->blockSignals(true);
    kept_.push_back(state);
    // The view it belongs to is handed over in the same turn; with none, it goes on the next.
    QTimer::singleShot(0, this, [this] {
        if (parts_.empty())
            releaseKept();
    });
}

bool Teardown::ready(const Part& part)
{
    return !part.loader || part.loader->property("status").toInt() != loaderLoading;
}

void Teardown::loaderMoved() { schedule(); }

void Teardown::schedule()
{
    if (std::any_of(parts_.begin(), parts_.end(), ready)) {
        if (!beat_.isActive())
            beat_.start();
    } else {
        beat_.stop();
    }
}

void Teardown::slice()
{
    QElapsedTimer took;
    took.start();
    int done = 0;
    slicing_ = true;
    while (done < sliceObjects && took.nsecsElapsed() < sliceNs) {
        const auto at = std::find_if(parts_.begin(), parts_.end(), ready);
        if (at == parts_.end())
            break;
        if (at->stack.empty()) {
            parts_.erase(at);
            continue;
        }
        const Work work = at->stack.back();
        at->stack.pop_back();
        if (!work.object)
            continue;
        ++done;
        switch (work.kind) {
        case Work::Kind::empty:
            empty(*at, work.object);
            break;
        case Work::Kind::expand:
            expand(*at, work.object);
            break;
        case Work::Kind::remove:
            delete work.object.data();
            break;
        }
    }
    slicing_ = false;
    if (std::exchange(orphaned_, false))
        finishOrphans();
    std::erase_if(parts_, [](const Part& part) { return part.stack.empty(); });
    if (parts_.empty()) {
        beat_.stop();
        releaseKept();
        emit finished();
        return;
    }
    schedule();
}

void Teardown::expand(Part& part, QObject* object)
{
    // Deleted in one piece once what it holds in Loaders and Repeaters has gone; the last made first.
    part.stack.push_back({object, Work::Kind::remove});
    std::vector<QObject*> inside;
    collectParts(object, inside);
    for (QObject* found : inside)
        part.stack.push_back({found, Work::Kind::empty});
}

void Teardown::empty(Part& part, QObject* holder)
{
    if (isLoader(holder)) {
        if (holder->property("status").toInt() == loaderLoading)
            return;
        QObject* item = holder->property("item").value<QObject*>();
        if (!item)
            return;
        hideFirst(item);
        holder->setProperty("active", false);  // the loader lets it go (for a later deletion)
        hold(item);
        part.stack.push_back({item, Work::Kind::expand});
        return;
    }
    // A Repeater over a model of its own lets go of its rows, each deleted later; one over a shared
    // delegate model may not be their only user, so its rows go with it.
    const QVariant model = holder->property("model");
    if (QObject* shared = model.value<QObject*>(); shared && isA(shared, "QQmlInstanceModel"))
        return;
    const int count = holder->property("count").toInt();
    std::vector<QPointer<QObject>> rows;
    for (int i = 0; i < count; ++i) {
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(holder, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
        if (row)
            rows.emplace_back(row);
    }
    // Not hidden first, unlike a loader's item: the Repeater takes its rows off visible, as Qt's own
    // deletion of them expects.
    holder->setProperty("model", QVariant());
    for (const QPointer<QObject>& row : rows) {
        if (!row)
            continue;
        hold(row);
        part.stack.push_back({row, Work::Kind::expand});
    }
}

void Teardown::finish(Part& part)
{
    // Each object of ours in one piece, the last let go first; the Loaders and Repeaters inside go with theirs.
    while (!part.stack.empty()) {
        const Work work = part.stack.back();
        part.stack.pop_back();
        if (work.object && work.kind != Work::Kind::empty)
            delete work.object.data();
    }
}

void Teardown::finishOrphans()
{
    if (slicing_) {
        orphaned_ = true;
        return;
    }
    // A part whose loader went (its window closed) goes with it.
    std::vector<Part> orphans;
    for (auto at = parts_.begin(); at != parts_.end();) {
        if (!at->followsLoader || at->loader) {
            ++at;
            continue;
        }
        orphans.push_back(std::move(*at));
        at = parts_.erase(at);
    }
    for (Part& orphan : orphans)
        finish(orphan);
    if (parts_.empty()) {
        beat_.stop();
        releaseKept();
        if (!orphans.empty())
            emit finished();
    }
}

void Teardown::finishAll()
{
    std::deque<Part> all = std::exchange(parts_, {});
    for (Part& part : all)
        finish(part);
    beat_.stop();
    releaseKept();
    if (!all.empty())
        emit finished();
}

void Teardown::releaseKept()
{
    for (const QPointer<QObject>& state : std::exchange(kept_, {}))
        if (state)
            state->deleteLater();
}
