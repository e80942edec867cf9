/*
 * Ties a recording page to its player: where the video shows, which stretches playback jumps over,
 * and which marks and subtitles the stage and strip carry. Signals from the player, page and model
 * lead to a new jump rule, to refresh(), which derives the panel, strip and dock button from
 * current values, or to refreshCues(). shown() has to come before a player window can be made,
 * because it brings the QML engine; hidden() withdraws the rule and closes the window. A closing
 * window reports back through windowClosed(), which decides where the video goes next.
 */
#include "ui/session/commands/PlayerHookup.h"

#include "app/model/AppModel.h"
#include "exchange/Exports.h"
#include "library/SessionStore.h"
#include "player/MediaPlayer.h"
#include "services/Recorder.h"
#include "ui/onboarding/SpotlightCenter.h"
#include "ui/player/DockPlayer.h"
#include "ui/player/PlayerWindow.h"
#include "ui/player/Scrub.h"
#include "ui/player/ScrubStrip.h"
#include "ui/player/VideoStage.h"
#include "ui/session/SessionPane.h"

#include <QQmlEngine>
#include <QTimer>

using namespace Qt::StringLiterals;

using Place = SessionPane::VideoPlace;

// The page must already have a player, since it is dereferenced at once; `dock` and `spotlight`
// may be null. The stage and the strip are children of this object, so Qt deletes them with it.
PlayerHookup::PlayerHookup(SessionPane& page, DockPlayer* dock, SpotlightCenter* spotlight, QObject* parent)
    : QObject(parent),
      page_(page),
      dock_(dock),
      spotlight_(spotlight),
      stage_(new VideoStage(*page.player(), this)),
      strip_(new ScrubStrip(*page.player(), this))
{
    stage_->onDetach = [this] { openVideoWindow(false, true); };
    stage_->onFullScreen = [this] { openVideoWindow(true, true); };
    // Closing the stage counts as the user's own choice: the stored 2 keeps autoShowVideo() from
    // bringing the panel back at the next playback.
    stage_->onClose = [this] {
        page_.setVideoPlace(Place::hidden);
        page_.setVideoAutoShow(2);
    };
    // The segments are read at each call, so the strip quotes the transcript as it stands then.
    strip_->setSaid([this](double t) -> std::optional<QString> {
        return Scrub::said(page_.model().segments(page_.id()), t, Scrub::saidLimit);
    });
    if (dock_)
        dock_->setOnVideo([this] { toggleVideo(); });

    MediaPlayer& player = *page_.player();
    AppModel& model = page_.model();
    connect(&player, &MediaPlayer::playingChanged, this, [this] {
        if (page_.player()->playing())
            autoShowVideo();
    });
    // The rule's inputs: skip silence, marks-only review and its kind, the tab, the marks and the transcript.
    const auto rebuild = [this] {
        // Off screen the player has no rule, and a change there must not hand it one; shown()
        // builds it from the values of that moment.
        if (onScreen_)
            updatePlayerJump();
    };
    connect(&player, &MediaPlayer::skipSilenceChanged, this, rebuild);
    connect(&page_, &SessionPane::onlyMarksChanged, this, rebuild);
    connect(&page_, &SessionPane::tabChanged, this, rebuild);
    connect(&model, &AppModel::revisionChanged, this, [this, rebuild] {
        refreshCues();
        rebuild();
    });
    connect(&player, &MediaPlayer::hasVideoChanged, this, &PlayerHookup::refresh);
    connect(&player, &MediaPlayer::availableChanged, this, &PlayerHookup::refresh);
    connect(&page_, &SessionPane::videoPlaceChanged, this, &PlayerHookup::refresh);
    // The page's files and the recorder as the page read them.
    connect(&page_, &SessionPane::rendered, this, &PlayerHookup::refresh);
    // The connections tell of later changes only, so the first state is read here.
    refreshCues();
    refresh();
}

PlayerHookup::~PlayerHookup()
{
    // The page's own close: it tells windowClosed, while the page is still whole (it goes first).
    if (window_)
        window_->close();
}

// Windows come first: a jump they ask for is returned before the quiet stretches are looked at. An
// empty list switches its half off. With no windows and a skip target of 42 for time 30, the
// answer is a seek to 42.
std::optional<Review::Jump> PlayerHookup::decide(double time, const std::vector<TimeSpan>& windows,
                                                 const std::vector<TimeSpan>& quiet)
{
    if (!windows.empty())
        if (const auto jump = Review::jump(time, windows))
            return jump;
    if (quiet.empty())
        return std::nullopt;
    if (const auto target = Review::skipTarget(time, quiet))
        return Review::Jump::seek(*target);
    return std::nullopt;
}

void PlayerHookup::updatePlayerJump()
{
    AppModel& model = page_.model();
    const QString id = page_.id();
    std::vector<TimeSpan> quiet;
    if (page_.player()->skipSilence() && SessionStore::isValidId(id))
        quiet = Review::quietStretches(model.segments(id), Review::minimumQuiet);
    std::vector<TimeSpan> windows;
    if (page_.onlyMarks() && page_.tab() == SessionPane::Tab::transcript && SessionStore::isValidId(id)) {
        std::vector<Mark> kept;
        const auto filter = page_.markFilter();
        // Without a filter each mark is kept; with one, its effective kind must match.
        for (const Mark& mark : model.store().marks(id))
            if (!filter || mark.effectiveKind() == *filter)
                kept.push_back(mark);
        windows = Review::windows(kept, Review::leadIn, Review::leadOut);
    }
    // The rule owns its lists, so playback asks it without reading the store again. The price is
    // that a changed input has no effect until the rule is rebuilt.
    rule_ = [windows = std::move(windows), quiet = std::move(quiet)](double time) {
        return decide(time, windows, quiet);
    };
    page_.player()->setJump(rule_);
}

void PlayerHookup::refresh()
{
    MediaPlayer& player = *page_.player();
    const bool hasVideo = page_.hasVideo();
    const bool hasMedia = page_.hasMedia();
    // The panel needs video in the player itself, while the dock button below goes by the page's
    // own hasVideo().
    const bool panel = page_.videoPlace() == Place::page && player.hasVideo();
    if (panel != panelShown_) {
        panelShown_ = panel;
        emit panelShownChanged();
    }
    const bool strip = hasMedia && !page_.beingRecorded();
    if (strip != stripShown_) {
        stripShown_ = strip;
        emit stripShownChanged();
    }
    if (dock_) {
        if (!hasVideo)
            dock_->setVideo(std::nullopt);
        else
            dock_->setVideo(page_.videoPlace() == Place::hidden ? DockPlayer::VideoState::off : DockPlayer::VideoState::on);
    }
}

// The marks and the subtitles, once a change of the files; the subtitles come a moment later
// when they are built anew, so that the page opens without waiting for them.
void PlayerHookup::refreshCues()
{
    const qint64 revision = page_.model().revision();
    // An invalid id returns before the revision is noted, so the same revision can still be loaded
    // later.
    if (revision == cuesRevision_ || !SessionStore::isValidId(page_.id()))
        return;
    cuesRevision_ = revision;
    strip_->setMarks(page_.model().store().marks(page_.id()));
    Exports::cuesLater(page_.model(), page_.id(), this, [this, revision](std::vector<SubtitleCue> cues) {
        if (revision != cuesRevision_)
            return;  // a later change's cues are on their way
        // The stage takes its cues first, because the window's call moves the list away.
        stage_->setCues(cues);
        if (window_ && window_->isOpen())
            window_->state().setCues(std::move(cues));
    });
}

void PlayerHookup::shown(QQmlEngine* engine)
{
    engine_ = engine;
    onScreen_ = true;
    updatePlayerJump();
    refresh();
}

void PlayerHookup::hidden()
{
    onScreen_ = false;
    if (spotlight_)
        spotlight_->withdraw(SpotlightID::videoButton);
    // Both copies go: the player stops jumping and jumpAt() answers none.
    rule_ = {};
    page_.player()->setJump({});
    if (window_)
        window_->close();
}

void PlayerHookup::toggleVideo()
{
    MediaPlayer& player = *page_.player();
    if (!player.hasVideo())
        return;
    const Place place = page_.videoPlace();
    if (place == Place::hidden) {
        page_.setVideoPlace(Place::page);
        if (!player.playing())
            player.play();
    } else if (place == Place::page) {
        page_.setVideoPlace(Place::hidden);
    } else if (window_) {
        window_->bringToFront();
    }
    // The place is read again after the switch: page to hidden stores 2, hidden to page stores 1,
    // and a window brought to the front stores 1.
    page_.setVideoAutoShow(page_.videoPlace() == Place::hidden ? 2 : 1);
    if (spotlight_)
        spotlight_->done(SpotlightID::videoButton);
}

void PlayerHookup::autoShowVideo()
{
    if (!page_.player()->hasVideo() || page_.videoPlace() != Place::hidden || page_.videoAutoShow() == 2)
        return;
    // Taken before the setting becomes 1, as it decides whether the hint is due.
    const bool first = page_.videoAutoShow() == 0;
    page_.setVideoPlace(Place::page);
    if (!first)
        return;
    page_.setVideoAutoShow(1);
    QPointer<PlayerHookup> self(this);
    // The place is checked again after the delay, so a video put away meanwhile gets no hint.
    QTimer::singleShot(hintDelayMs, this, [self] {
        if (!self || !self->spotlight_ || self->page_.videoPlace() != Place::page)
            return;
        self->spotlight_->request(Spot{SpotlightID::videoButton, tr("视频在这里。\n点它收起或打开小窗，快捷键 V"), false});
    });
}

void PlayerHookup::openVideoWindow(bool fullScreen, bool play)
{
    // A window already open is just shown again; `play` has no effect on it.
    if (window_ && window_->isOpen()) {
        window_->show(fullScreen);
        return;
    }
    if (!engine_)
        return;
    QPointer<PlayerHookup> self(this);
    window_ = std::make_unique<PlayerWindow>(*engine_, *page_.player(), Exports::cues(page_.model(), page_.id()),
                                             page_.meta().title, [self](PlayerWindow::Closed closed) {
                                                 if (self)
                                                     self->windowClosed(closed.backInline, closed.byUser);
                                             });
    // The page knows the window before the place changes, so followers of the place find it
    // registered.
    page_.setPlayerWindow(window_.get());
    page_.setVideoPlace(Place::window);
    window_->show(fullScreen);
    if (play && !page_.player()->playing())
        page_.player()->play();
}

void PlayerHookup::windowClosed(bool backInline, bool byUser)
{
    // The window tells once, from inside its own close: it goes after this turn.
    if (window_)
        window_.release()->deleteLater();
    // The page's pointer is cleared before the place changes, so nobody following the place
    // reaches for the closing window. Going back inline leaves playback as it is; otherwise it
    // pauses.
    page_.setPlayerWindow(nullptr);
    page_.setVideoPlace(backInline ? Place::page : Place::hidden);
    if (!backInline) {
        page_.player()->pause();
        // Only the user's own close is a choice to remember.
        if (byUser)
            page_.setVideoAutoShow(2);
    }
}
