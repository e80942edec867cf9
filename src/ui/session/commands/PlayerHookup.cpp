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
#include "ui/session/commands/PageState.h"

#include <QFile>
#include <QQmlEngine>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString hiddenPlace = u"hidden"_s;
const QString pagePlace = u"page"_s;
const QString windowPlace = u"window"_s;

}  // namespace

PlayerHookup::PlayerHookup(PageState& page, DockPlayer* dock, SpotlightCenter* spotlight, QObject* parent)
    : QObject(parent),
      page_(page),
      dock_(dock),
      spotlight_(spotlight),
      stage_(new VideoStage(page.player(), this)),
      strip_(new ScrubStrip(page.player(), this))
{
    stage_->onDetach = [this] { openVideoWindow(false, true); };
    stage_->onFullScreen = [this] { openVideoWindow(true, true); };
    stage_->onClose = [this] {
        page_.setVideoPlace(hiddenPlace);
        page_.setVideoAutoShow(2);
    };
    strip_->setSaid([this](double t) -> std::optional<QString> {
        return Scrub::said(page_.model().segments(page_.id()), t, Scrub::saidLimit);
    });
    if (dock_)
        dock_->setOnVideo([this] { toggleVideo(); });

    MediaPlayer& player = page_.player();
    AppModel& model = page_.model();
    connect(&player, &MediaPlayer::playingChanged, this, [this] {
        if (page_.player().playing())
            autoShowVideo();
    });
    connect(&player, &MediaPlayer::skipSilenceChanged, this, &PlayerHookup::updatePlayerJump);
    connect(&player, &MediaPlayer::hasVideoChanged, this, &PlayerHookup::refresh);
    connect(&player, &MediaPlayer::availableChanged, this, &PlayerHookup::refresh);
    connect(&page_, &PageState::changed, this, [this] {
        refresh();
        if (onScreen_)
            updatePlayerJump();
    });
    connect(&model, &AppModel::revisionChanged, this, [this] {
        refreshCues();
        refresh();
        if (onScreen_)
            updatePlayerJump();
    });
    connect(&model, &AppModel::sessionsChanged, this, &PlayerHookup::refresh);
    connect(&model.recorder(), &Recorder::willChange, this, [this] { QTimer::singleShot(0, this, &PlayerHookup::refresh); });
    refreshCues();
    refresh();
}

PlayerHookup::~PlayerHookup()
{
    if (window_)
        window_->close();
}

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
    if (page_.player().skipSilence() && SessionStore::isValidId(id))
        quiet = Review::quietStretches(model.segments(id), Review::minimumQuiet);
    std::vector<TimeSpan> windows;
    if (page_.onlyMarks() && page_.tab() == u"transcript"_s && SessionStore::isValidId(id)) {
        std::vector<Mark> kept;
        const auto filter = page_.markFilter();
        for (const Mark& mark : model.store().marks(id))
            if (!filter || mark.effectiveKind() == *filter)
                kept.push_back(mark);
        windows = Review::windows(kept, Review::leadIn, Review::leadOut);
    }
    page_.player().setJump([windows = std::move(windows), quiet = std::move(quiet)](double time) {
        return decide(time, windows, quiet);
    });
}

void PlayerHookup::refresh()
{
    AppModel& model = page_.model();
    const QString id = page_.id();
    MediaPlayer& player = page_.player();
    const bool valid = SessionStore::isValidId(id);
    const auto video = valid ? model.store().videoURL(id) : std::nullopt;

    const bool hasVideo = player.available() ? player.hasVideo() : video.has_value();
    const bool hasMedia = player.available() || video || (valid && QFile::exists(model.store().audioURL(id)));
    const bool panel = page_.videoPlace() == pagePlace && player.hasVideo();
    if (panel != panelShown_) {
        panelShown_ = panel;
        emit panelShownChanged();
    }
    const bool strip = hasMedia && !page_.beingRecorded();
    if (strip != stripShown_) {
        stripShown_ = strip;
        emit stripShownChanged();
    }
    if (valid)
        strip_->setMarks(model.store().marks(id));
    if (dock_) {
        if (!hasVideo)
            dock_->setVideo(std::nullopt);
        else
            dock_->setVideo(page_.videoPlace() == hiddenPlace ? DockPlayer::VideoState::off : DockPlayer::VideoState::on);
    }
}

void PlayerHookup::refreshCues()
{
    const qint64 revision = page_.model().revision();
    if (revision == cuesRevision_ || !SessionStore::isValidId(page_.id()))
        return;
    cuesRevision_ = revision;
    auto cues = Exports::cues(page_.model(), page_.id());
    stage_->setCues(cues);
    if (window_ && window_->isOpen())
        window_->state().setCues(std::move(cues));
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
    page_.player().setJump({});
    if (window_)
        window_->close();
}

void PlayerHookup::toggleVideo()
{
    MediaPlayer& player = page_.player();
    if (!player.hasVideo())
        return;
    const QString place = page_.videoPlace();
    if (place == hiddenPlace) {
        page_.setVideoPlace(pagePlace);
        if (!player.playing())
            player.play();
    } else if (place == pagePlace) {
        page_.setVideoPlace(hiddenPlace);
    } else if (window_) {
        window_->bringToFront();
    }
    page_.setVideoAutoShow(page_.videoPlace() == hiddenPlace ? 2 : 1);
    if (spotlight_)
        spotlight_->done(SpotlightID::videoButton);
}

void PlayerHookup::autoShowVideo()
{
    if (!page_.player().hasVideo() || page_.videoPlace() != hiddenPlace || page_.videoAutoShow() == 2)
        return;
    const bool first = page_.videoAutoShow() == 0;
    page_.setVideoPlace(pagePlace);
    if (!first)
        return;
    page_.setVideoAutoShow(1);
    QPointer<PlayerHookup> self(this);
    QTimer::singleShot(hintDelayMs, this, [self] {
        if (!self || !self->spotlight_ || self->page_.videoPlace() != pagePlace)
            return;
        self->spotlight_->request(Spot{SpotlightID::videoButton, tr("视频在这里。\n点它收起或打开小窗，快捷键 V"), false});
    });
}

void PlayerHookup::openVideoWindow(bool fullScreen, bool play)
{
    if (window_ && window_->isOpen()) {
        window_->show(fullScreen);
        return;
    }
    if (!engine_)
        return;
    QPointer<PlayerHookup> self(this);
    window_ = std::make_unique<PlayerWindow>(*engine_, page_.player(), Exports::cues(page_.model(), page_.id()),
                                             page_.meta().title, [self](PlayerWindow::Closed closed) {
                                                 if (self)
                                                     self->windowClosed(closed.backInline, closed.byUser);
                                             });
    page_.setPlayerWindow(window_.get());
    page_.setVideoPlace(windowPlace);
    window_->show(fullScreen);
    if (play && !page_.player().playing())
        page_.player().play();
}

void PlayerHookup::windowClosed(bool backInline, bool byUser)
{
    // The window tells once, from inside its own close: it goes after this turn.
    if (window_)
        window_.release()->deleteLater();
    page_.setPlayerWindow(nullptr);
    page_.setVideoPlace(backInline ? pagePlace : hiddenPlace);
    if (!backInline) {
        page_.player().pause();
        // Only the user's own close is a choice to remember.
        if (byUser)
            page_.setVideoAutoShow(2);
    }
}
