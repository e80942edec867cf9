/*
 * Moves a one-time hint from waiting to showing and finally to seen, with the seen flag kept in
 * the settings. request() fills pending_, and showIfPossible() turns it into active_ once the
 * application, focus window, recorder and welcome settings allow it. Changes to these run the
 * check again, apart from the recorder's phase, which only takes a showing hint away. While a hint
 * shows, an application-wide event filter watches for the closing keys. Whether the hint was
 * really drawn, reported through setDrawn(), decides if those keys count and if a starting
 * recording marks it seen.
 */
#include "ui/onboarding/SpotlightCenter.h"

#include "app/model/AppServices.h"
#include "base/Settings.h"
#include "services/Recorder.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

const QString migratedKey = u"spotlight.migrated"_s;
const QString recordTipsSeenKey = u"recordTipsSeen"_s;
const QString videoAutoShowKey = u"videoAutoShow"_s;
const QString welcomedKey = u"welcomed"_s;
const QString welcomeAgainKey = u"welcomeAgain"_s;

bool closesHint(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape; }

// A text field has the focus (an input method may be composing in it): its keys are its own.
bool typing()
{
    QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    // sendEvent() is synchronous, so the answer is in the query when it returns. An object that
    // does not answer leaves an invalid value, which reads as false.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// The focus is in a dialog or a menu over the window: Return and Escape answer it, not the hint.
bool inPopup(QObject* window)
{
    // Any window that is not a QQuickWindow gives a null start item, and the answer is false.
    // Otherwise the walk goes from the focused item up through its visual parents; the popup is
    // recognised by Qt's class name, as a string.
    const auto* quick = qobject_cast<QQuickWindow*>(window);
    for (const QQuickItem* item = quick ? quick->activeFocusItem() : nullptr; item; item = item->parentItem())
        if (item->inherits("QQuickPopupItem"))
            return true;
    return false;
}

}  // namespace

namespace SpotlightIDs {

// The same string is the end of the settings key and the id that anchors are looked up by, so
// changing it loses stored seen flags and must be matched in the anchors. Every id but recordTips
// yields videoButton: a further hint needs its own branch.
QString rawValue(SpotlightID id) { return id == SpotlightID::recordTips ? u"recordTips"_s : u"videoButton"_s; }

std::optional<SpotlightID> fromRawValue(const QString& raw)
{
    for (SpotlightID id : all)
        if (rawValue(id) == raw)
            return id;
    return std::nullopt;
}

QString seenKey(SpotlightID id) { return u"spotlight."_s + rawValue(id); }

}  // namespace SpotlightIDs

SpotlightCenter::SpotlightCenter(Settings& settings, Recorder* recorder, QObject* parent)
    : QObject(parent), settings_(settings), recorder_(recorder)
{
    // Runs before the connections below, so the settings it writes do not reach showIfPossible().
    migrate();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::focusWindowChanged, this, &SpotlightCenter::showIfPossible);
        connect(app, &QGuiApplication::applicationStateChanged, this, &SpotlightCenter::showIfPossible);
    }
    // Queued, so the check runs after the writer has returned, not between markSeen() and hide().
    connect(&settings_.changes(), &SettingsChanges::changed, this, &SpotlightCenter::showIfPossible,
            Qt::QueuedConnection);
    if (recorder_)
        connect(recorder_, &Recorder::phaseChanged, this, &SpotlightCenter::phaseChanged);
}

SpotlightCenter::~SpotlightCenter()
{
    if (monitoring_)
        QCoreApplication::instance()->removeEventFilter(this);
}

SpotlightCenter& SpotlightCenter::shared()
{
    // Never deleted, so the destructor does not run at exit, when the application object it calls
    // may be gone.
    static SpotlightCenter* center = new SpotlightCenter(Settings::standard(), AppServices::standard().recorder.get());
    return *center;
}

void SpotlightCenter::migrate()
{
    if (settings_.boolValue(migratedKey, false))
        return;
    // Set before the old values are copied, so the copy happens once: later starts return above
    // and cannot mark a hint seen again after a reset.
    settings_.set(migratedKey, true);
    if (settings_.boolValue(recordTipsSeenKey, false))
        settings_.set(SpotlightIDs::seenKey(SpotlightID::recordTips), true);
    if (settings_.integerValue(videoAutoShowKey, 0) != 0)
        settings_.set(SpotlightIDs::seenKey(SpotlightID::videoButton), true);
}

void SpotlightCenter::request(const Spot& spot)
{
    // A hint already seen or now showing is ignored. Any other replaces the one waiting, as there
    // is a single place; if another hint shows, it stays in pending_ until a later
    // showIfPossible().
    if (seen(spot.id) || (active_ && active_->id == spot.id))
        return;
    pending_ = spot;
    showIfPossible();
}

void SpotlightCenter::done(std::optional<SpotlightID> id)
{
    // An id is marked seen even if its hint was never requested. For example, done(videoButton)
    // while recordTips shows records videoButton and leaves recordTips up.
    if (id) {
        markSeen(*id);
        if (pending_ && pending_->id == *id)
            pending_.reset();
    }
    if (active_ && (!id || active_->id == *id)) {
        markSeen(active_->id);
        hide();
    }
}

void SpotlightCenter::withdraw(SpotlightID id)
{
    if (pending_ && pending_->id == id)
        pending_.reset();
    if (active_ && active_->id == id)
        hide();
}

bool SpotlightCenter::seen(SpotlightID id) const { return settings_.boolValue(SpotlightIDs::seenKey(id), false); }

void SpotlightCenter::resetAll() { AppServices::standard().guides->resetGuides(); }

void SpotlightCenter::closeActive()
{
    if (!active_)
        return;
    markSeen(active_->id);
    hide();
}

void SpotlightCenter::setMainWindow(QWindow* window)
{
    if (mainWindow_ == window)
        return;
    mainWindow_ = window;
    showIfPossible();
}

void SpotlightCenter::setDrawn(bool drawn) { drawn_ = drawn; }

void SpotlightCenter::showIfPossible()
{
    // Each condition that fails leaves pending_ untouched, so the next trigger can try again.
    if (active_ || !pending_ || seen(pending_->id))
        return;
    if (qGuiApp && QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    if (mainWindow_ && QGuiApplication::focusWindow() != mainWindow_)
        return;
    if (recorder_ && recorder_->isBusy())
        return;
    // The welcome must have been completed and not be due again.
    if (!settings_.boolValue(welcomedKey, false) || settings_.boolValue(welcomeAgainKey, false))
        return;
    active_ = std::move(pending_);
    // A moved-from optional still holds a value; without the reset pending_ would look occupied.
    pending_.reset();
    // A new hint starts as not drawn; the tracker reports its real state in answer to
    // activeChanged.
    drawn_ = false;
    if (!monitoring_) {
        QCoreApplication::instance()->installEventFilter(this);
        monitoring_ = true;
    }
    emit activeChanged();
}

void SpotlightCenter::markSeen(SpotlightID id) { settings_.set(SpotlightIDs::seenKey(id), true); }

void SpotlightCenter::hide()
{
    if (monitoring_) {
        QCoreApplication::instance()->removeEventFilter(this);
        monitoring_ = false;
    }
    // State is cleared before the signal, so listeners already find no showing hint.
    drawn_ = false;
    active_.reset();
    emit activeChanged();
}

void SpotlightCenter::phaseChanged()
{
    if (!active_ || !recorder_ || !recorder_->isBusy())
        return;
    if (drawn_) {
        closeActive();
        return;
    }
    // Never on screen: not seen; it waits for the next quiet moment.
    Spot spot = *active_;
    // The hint was copied first because hide() empties active_. It returns to waiting only if no
    // other hint has taken that place.
    hide();
    if (!pending_)
        pending_ = spot;
}

bool SpotlightCenter::eventFilter(QObject* watched, QEvent* event)
{
    // Each key press passes the window first: that is where it is looked at, once.
    // A hint not drawn (its control off screen or gone) is not in the user's way.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType() || !active_ || !drawn_)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!closesHint(key->key()) || (mainWindow_ && watched != mainWindow_) || typing() || inPopup(watched))
        return false;
    // Returning true swallows the key: an Escape that closes the hint does nothing else in the
    // window.
    closeActive();
    return true;
}
