#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <deque>
#include <vector>

class QQmlEngine;
class QJSEngine;

// What a loader lets go (a replaced page, a tab left) is taken down a little each turn once the
// loader has made what replaces it, instead of in the one deferred deletion Qt would give it (a
// two-hour recording's page: 28–76 ms of the main thread in one turn beside a busy core).
//
// The Loader has already taken the part off the window (no parent item, hidden: no input, no
// focus, nothing reached by Tab or by screen readers) and stopped its own bindings and handlers; here
// its popups and windows are closed at once, and its parts still being made are dropped at once.
// Then, a slice of at most a few milliseconds a turn, it is emptied the deepest first: each Loader's
// item and each Repeater's row is let go through their own API, off its holder (and taken down the
// same way), and what is left of each goes in one piece, as Qt would take it down. Only what Qt
// itself let go and asked to delete later is deleted later here, so nothing goes while attached.
//
// The view's C++ state (`keepUntilDown`) stays until every part being taken down is gone, its lists
// silent meanwhile. Everything left goes at once when the app quits or the loader goes.
class Teardown : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Teardown& shared();
    static Teardown* create(QQmlEngine*, QJSEngine*);

    // `part`, just let go by `loader`: taken off Qt's deferred deletion and taken down in slices.
    Q_INVOKABLE void takeDown(QObject* part, QObject* loader);
    // `state` (the view model of a view being replaced) goes once no part is being taken down; its
    // own signals and its lists' are blocked from now on.
    void keepUntilDown(QObject* state);
    // Everything left goes now, each part in one piece.
    void finishAll();
    bool busy() const { return !parts_.empty() || !kept_.empty(); }

    // A slice ends after this long, or after this many objects let go or deleted.
    static constexpr qint64 sliceNs = 2'000'000;
    static constexpr int sliceObjects = 24;

signals:
    void finished();  // nothing left being taken down

private slots:
    void loaderMoved();

private:
    explicit Teardown(QObject* parent);
    struct Work {
        // empty: a Loader or Repeater inside, which lets its items go; expand: an object of ours,
        // whose Loaders and Repeaters are emptied before it is deleted; remove: one to delete whole.
        enum class Kind { empty, expand, remove };
        QPointer<QObject> object;
        Kind kind;
    };
    struct Part {
        QPointer<QObject> root;
        QPointer<QObject> loader;
        bool followsLoader = false;  // it goes at once when its loader goes
        std::vector<Work> stack;
    };
    static bool ready(const Part& part);
    void schedule();
    void slice();
    void expand(Part& part, QObject* object);
    void empty(Part& part, QObject* holder);
    static void finish(Part& part);
    void finishOrphans();
    void releaseKept();

    std::deque<Part> parts_;
    std::vector<QPointer<QObject>> kept_;
    QTimer beat_;
    bool slicing_ = false;
    bool orphaned_ = false;
};
