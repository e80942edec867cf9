/*
 * Asks the user for something to record and returns it as a content filter. A pick tries the
 * desktop portal first where that is preferred; a grant or a cancel ends it there, while an error
 * falls through to a list of X11 windows and monitors shown by the registered view. In that list,
 * a click goes through finish, which stores the answer and wakes the waiting coroutine. The
 * waiting picker and the last failure are shared by all pickers, so cancel and lastFailure need no
 * object.
 */
#include "screen/ScreenPicker.h"

#include "core/AppLog.h"
#include "platform/screen/ScreenCastPortal.h"
#include "services/RecordingPrefs.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <qcoro/qcorosignal.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

// Turns null by itself when the picker is destroyed, so cancel never reaches a dead one.
QPointer<ScreenPicker> ScreenPicker::current_;
std::optional<QString> ScreenPicker::failure_;

ScreenPicker::ScreenPicker(QObject* parent) : QObject(parent) {}

ScreenPicker::~ScreenPicker() = default;

std::function<void(ScreenPicker*)>& ScreenPicker::presenter()
{
    static std::function<void(ScreenPicker*)> show;
    return show;
}

std::vector<ScreenPicker::Candidate> ScreenPicker::candidates(const std::optional<QList<WindowInfo>>& windows,
                                                              const std::vector<X11Screen::Monitor>& monitors,
                                                              qint64 ownPid)
{
    std::vector<Candidate> out;
    if (windows) {
        // A window with process id 0 is not taken for one of ours and stays on offer. Windows
        // under 2 pixels either way are dropped.
        for (const WindowInfo& w : *windows) {
            // Our own windows are never offered; nor docks, desktops or windows one cannot see.
            if ((w.pid != 0 && w.pid == ownPid) || !w.onScreen || w.layer == WindowList::layerDock
                || w.layer == WindowList::layerDesktop || w.client.width() < 2 || w.client.height() < 2)
                continue;
            ContentFilter f;
            f.style = ContentFilter::Style::window;
            f.windows = {{w.id, w.appClass.isEmpty() ? std::nullopt : std::optional(w.appClass),
                          w.title.isEmpty() ? std::nullopt : std::optional(w.title)}};
            // Class and title joined by a dash, or whichever of the two is not empty.
            const QString label = w.appClass.isEmpty() ? w.title
                                  : w.title.isEmpty()  ? w.appClass
                                                       : w.appClass + u" — "_s + w.title;
            out.push_back({f, label, w.client});
        }
    }
    for (const X11Screen::Monitor& m : monitors) {
        ContentFilter f;
        f.style = ContentFilter::Style::display;
        f.displays = {m.id};
        const QString size = QString::number(m.rect.width()) + u" × "_s + QString::number(m.rect.height());
        out.push_back({f, m.name.isEmpty() ? size : m.name + u"  "_s + size, m.rect});
    }
    return out;
}

QCoro::Task<ScreenPicker::CastPick> ScreenPicker::pickCast(bool displaysOnly)
{
    ScreenCastPortal::Ask ask;
    ask.windows = !displaysOnly;
    // The grant of last time, when the user may take any source again.
    if (!displaysOnly)
        ask.restoreToken = RecordingPrefs::screenCastToken();
    auto choosing = ScreenCastPortal::choose(ask);
    ScreenCastPortal::Outcome outcome = co_await std::move(choosing);
    CastPick out;
    out.cancelled = outcome.cancelled;
    out.error = outcome.error;
    // Cancel and error travel back apart, since pick stops on the one and may go on to X11 after
    // the other.
    if (!outcome.grant)
        co_return out;
    // Kept as the desktop handed it (each grant's token serves once); none forgets the old one.
    RecordingPrefs::setScreenCastToken(outcome.grant->restoreToken);
    ContentFilter f;
    f.style = outcome.grant->session->source() == ScreenCastSession::Source::window ? ContentFilter::Style::window
              : outcome.grant->session->source() == ScreenCastSession::Source::monitor
                  ? ContentFilter::Style::display
                  : ContentFilter::Style::other;
    f.cast = outcome.grant->session;
    out.filter = std::move(f);
    co_return out;
}

QCoro::Task<std::optional<ContentFilter>> ScreenPicker::pick(bool startOnDisplay, bool displaysOnly)
{
    failure_.reset();
    // The view has to open on the displays when there will be no windows to show.
    startOnDisplay_ = startOnDisplay || displaysOnly;
    if (ScreenCastPortal::preferred(RecordingPrefs::screenCapture())) {
        // The picker may be destroyed while the desktop's dialog is open. After the wait its
        // members are touched only if it still exists; the result is returned either way, as
        // pickCast is static and needs no object.
        const QPointer<ScreenPicker> self(this);
        waiting_ = true;
        current_ = this;
        auto casting = pickCast(displaysOnly);
        const CastPick cast = co_await std::move(casting);
        if (!self)
            co_return cast.filter;
        waiting_ = false;
        // Another picker may have become the current one during the wait; its place must not be
        // cleared.
        if (current_ == this)
            current_ = nullptr;
        if (cast.filter || cast.cancelled)
            co_return cast.filter;
        // No portal here: the X server's windows, where there is one (XWayland's).
        AppLog::info(u"screen cast portal: "_s + cast.error.value_or(QString()));
        // Neither the portal nor an X server can serve, so this is a failure to explain and not a
        // cancel.
        if (!X11Screen::available()) {
            failure_ = tr("桌面的屏幕录制接口（xdg-desktop-portal）没有回应");
            co_return std::nullopt;
        }
    }
    const std::vector<Candidate> all = candidates(WindowList().windows(), X11Screen::monitors(), qint64(::getpid()));
    windows_.clear();
    displays_.clear();
    // Split into two lists, each keeping its order, because the view chooses by an index within
    // one of them.
    for (const Candidate& c : all)
        (c.filter.style == ContentFilter::Style::display ? displays_ : windows_).push_back(c);
    if (displaysOnly)
        windows_.clear();
    emit listChanged();
    // Nobody to ask or nothing to offer: waiting would never end.
    if (!presenter() || (displays_.empty() && windows_.empty()))
        co_return std::nullopt;
    // Cleared before the view is shown, since it may answer at once and an old answer must not be
    // returned.
    answer_.reset();
    waiting_ = true;
    current_ = this;
    presenter()(this);
    // If the presenter has already answered, the signal is gone and waiting for it would hang.
    if (waiting_)
        co_await qCoro(this, &ScreenPicker::answered);
    if (current_ == this)
        current_ = nullptr;
    co_return answer_;
}

void ScreenPicker::finish(std::optional<ContentFilter> filter)
{
    if (!waiting_)
        return;  // only the first answer of a pick counts
    // Lowered before the signal, so a second finish called from a handler of it changes nothing.
    waiting_ = false;
    answer_ = std::move(filter);
    emit answered();
}

void ScreenPicker::cancel()
{
    ScreenCastPortal::cancel();  // its dialog goes, if the desktop shows one
    // For a pick waiting on the portal this only ends the waiting state; its result still comes
    // from the portal.
    if (current_)
        current_->finish(std::nullopt);
}

// An index outside the list is ignored and the pick goes on waiting.
void ScreenPicker::chooseWindow(int index)
{
    if (index >= 0 && size_t(index) < windows_.size())
        finish(windows_[size_t(index)].filter);
}

void ScreenPicker::chooseDisplay(int index)
{
    if (index >= 0 && size_t(index) < displays_.size())
        finish(displays_[size_t(index)].filter);
}

namespace {

// Keeps the order of the candidates, so a row's index in the view is the one chooseWindow and
// chooseDisplay expect.
QVariantList items(const std::vector<ScreenPicker::Candidate>& list)
{
    QVariantList out;
    for (const auto& c : list)
        out.append(QVariantMap{{u"label"_s, c.label}, {u"width"_s, c.rect.width()}, {u"height"_s, c.rect.height()}});
    return out;
}

}  // namespace

QVariantList ScreenPicker::windowItems() const { return items(windows_); }
QVariantList ScreenPicker::displayItems() const { return items(displays_); }
