/*
 * Holds the state of one recording's page and keeps its parts in step with the model, the player
 * and the files on disk. Changes ask for a pass through scheduleRender(), which gathers a turn's
 * requests into one: render() reads the files again and refreshes the parts, while renderJobs()
 * alone covers changes in jobs, player and tab. Media loads are numbered and tied to the page
 * being on screen, so a late one is dropped. A page goes through shown() and hidden(), and
 * retire() cuts it from the model for good.
 */
#include "ui/session/SessionPane.h"

#include "app/model/AppModel.h"
#include "base/RowListModel.h"
#include "base/Settings.h"
#include "core/AutomationSwitches.h"
#include "core/L10n.h"
#include "exchange/ShareCenter.h"
#include "library/SeriesText.h"
#include "library/SessionStore.h"
#include "player/MediaPlayer.h"
#include "services/Recorder.h"
#include "ui/kit/Links.h"
#include "ui/player/DockPlayer.h"
#include "ui/record/OutlineSheet.h"
#include "ui/session/PageNotices.h"
#include "ui/session/ReportWebView.h"
#include "ui/session/SessionHead.h"
#include "ui/session/SessionReport.h"
#include "ui/session/SourceCard.h"
#include "ui/session/SummaryControls.h"
#include "ui/session/SummaryTab.h"
#include "ui/session/commands/PageCommands.h"
#include "ui/session/commands/WindowDialogs.h"
#include "ui/session/transcript/TranscriptTab.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <cmath>

#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace {

// The seconds follow the colon as a plain number: "kest-seek:83.5" is 83.5 seconds into the
// recording.
const QString seekScheme = u"kest-seek:"_s;

// Loads the page's media. Only the newest load of a page still on screen goes on: with
// `startUp`, it plays from the source time the page was opened at.
QCoro::Task<> loadPageMedia(QPointer<SessionPane> page, MediaPlayer* player, QString audio,
                            std::optional<QString> video, double offset, std::function<bool()> current, bool startUp)
{
    // The page is a QPointer and the paths are held by value, because the page may be destroyed
    // while this waits. The player belongs to the page, so it is touched again only after the page
    // is known to exist.
    co_await player->load(std::move(audio), std::move(video), offset);
    // Never within the call that showed the page: a page left in the same turn does not start.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!page || !current())
        co_return;
    if (!startUp)
        co_return;
    if (page->source() && player->available())
        player->play(*page->source());
    emit page->startedUp();
}

}  // namespace

QString SessionPane::rawValue(Tab tab)
{
    switch (tab) {
    case Tab::summary:
        return u"summary"_s;
    case Tab::transcript:
        return u"transcript"_s;
    case Tab::slides:
        return u"slides"_s;
    case Tab::ask:
        return u"ask"_s;
    }
    return u"summary"_s;
}

std::optional<SessionPane::Tab> SessionPane::tabFromRawValue(const QString& raw)
{
    for (Tab tab : allTabs)
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

SessionPane::Tab SessionPane::initialTab(const std::optional<QString>& switchValue)
{
    const auto tab = switchValue ? tabFromRawValue(*switchValue) : std::nullopt;
    // Only transcript and slides can be asked for at the start; ask, an unknown name or no switch
    // gives the summary.
    return tab == Tab::transcript || tab == Tab::slides ? *tab : Tab::summary;
}

QString SessionPane::rawValue(VideoPlace place)
{
    switch (place) {
    case VideoPlace::hidden:
        return u"hidden"_s;
    case VideoPlace::page:
        return u"page"_s;
    case VideoPlace::window:
        return u"window"_s;
    }
    return u"hidden"_s;
}

SessionPane::SessionPane(AppModel& model, SessionMeta meta, SessionPaneHooks hooks, QObject* parent)
    : QObject(parent),
      model_(model),
      meta_(std::move(meta)),
      hooks_(std::move(hooks)),
      tab_(initialTab(AutomationSwitches::shared().string(tabSwitch))),
      customQuick_(Settings::standard().stringList(quickQuestionsKey)),
      render_(*this,
              [this] {
                  // A pass asked for before retire() can still arrive after it.
                  if (retired_)
                      return;
                  // One full request in a turn outweighs the job requests around it: render()
                  // includes renderJobs(), so nothing is refreshed in two passes.
                  if (std::exchange(fullRenderAsked_, false))
                      render();
                  else
                      renderJobs();
              }),
      head_(new SessionHead(*this)),
      tabs_(new RowListModel({"key", "title", "symbol"}, this)),
      summary_(new SummaryTab(*this)),
      controls_(new SummaryControls(*this)),
      report_(new SessionReport(*this)),
      reportView_(new ReportWebView(*this)),
      notices_(new PageNotices(*this)),
      player_(new MediaPlayer(this)),
      dock_(new DockPlayer(*player_, this)),
      sourceCard_(new SourceCard(*this)),
      dialogs_(new WindowDialogs(hooks_.ask, this)),
      sharing_(hooks_.sharing ? hooks_.sharing : &ShareCenter::shared())
{
    connect(this, &SessionPane::sourceChanged, sourceCard_, &SourceCard::refresh);
    const auto all = [this] { scheduleRender(Scope::all); };
    const auto jobs = [this] { scheduleRender(Scope::jobs); };
    connect(&model_, &AppModel::sessionsChanged, this, [this] {
        followMeta();
        scheduleRender(Scope::all);
    });
    connect(&model_, &AppModel::revisionChanged, this, all);
    connect(&model_, &AppModel::replacementRulesChanged, this, all);
    connect(&model_, &AppModel::jobsChanged, this, jobs);
    connect(&model_, &AppModel::reportJobsChanged, this, jobs);
    connect(&model_, &AppModel::errorsChanged, this, jobs);
    connect(&model_, &AppModel::videoJobsChanged, this, jobs);
    connect(&model_, &AppModel::slideJobsChanged, this, jobs);
    connect(&model_, &AppModel::speakerJobsChanged, this, jobs);
    // Announced before the recorder's values change: read them on the next turn.
    connect(&model_.recorder(), &Recorder::willChange, this, jobs);
    connect(&model_, &AppModel::pendingSeekChanged, this, [this] {
        // Off screen the request stays with the model, and shown() takes it.
        if (onScreen_)
            takePendingSeek();
    });
    connect(player_, &MediaPlayer::availableChanged, this, jobs);
    connect(player_, &MediaPlayer::hasVideoChanged, this, jobs);
    connect(player_, &MediaPlayer::problemChanged, this, jobs);
    if (hooks_.outline)
        connect(hooks_.outline, &OutlineSheet::openChanged, this, [this] {
            if (editingOutline_ && !hooks_.outline->isOpen()) {
                editingOutline_ = false;
                emit editingOutlineChanged();
            }
        });
    head_->followTitle();
    render();
    // The commands and the transcript tab follow what the frame read.
    commands_ = new PageCommands(*this, *dialogs_, hooks_.spotlight, this);
    transcript_ = new TranscriptTab(*this, this);
}

// The transcript tab goes before the player it follows; the commands (the player window's
// among them, whose close tells the page) while the page's state and player are whole.
SessionPane::~SessionPane()
{
    // Left to QObject, these children would be deleted only after this class's members are gone.
    delete transcript_;
    delete commands_;
}

void SessionPane::setTab(Tab tab)
{
    if (tab == tab_)
        return;
    tab_ = tab;
    // The transcript shown again follows the playback.
    if (tab == Tab::transcript)
        setFollowing(true);
    emit tabChanged();
    scheduleRender(Scope::jobs);
}

void SessionPane::setTabName(const QString& name)
{
    if (const auto tab = tabFromRawValue(name))
        setTab(*tab);
}

// The order here is the order of the rows. A video alone brings in the slides tab, even with no
// slides yet; ask is not listed, though it has a name, title and symbol.
std::vector<SessionPane::Tab> SessionPane::visibleTabs()
{
    std::vector<Tab> tabs{Tab::summary, Tab::transcript};
    if (files_.slides > 0 || files_.video)
        tabs.push_back(Tab::slides);
    return tabs;
}

QString SessionPane::tabSymbol(Tab tab)
{
    switch (tab) {
    case Tab::summary:
        return u"sparkles"_s;
    case Tab::transcript:
        return u"captions.bubble"_s;
    case Tab::slides:
        return u"photo.on.rectangle"_s;
    case Tab::ask:
        return u"questionmark.circle"_s;
    }
    return {};
}

QString SessionPane::tabTitle(Tab tab)
{
    switch (tab) {
    case Tab::summary:
        // Unlike showsReport in renderJobs(), this ignores the open tab and a running job, so the
        // title stays the report's while a job for the recording hides it.
        return online() && report_->hasReport() && !showText_ ? tr("报告") : tr("总结");
    case Tab::transcript:
        return tr("文字稿");
    case Tab::slides:
        if (files_.slides > 0)
            return tr("幻灯片 %1").arg(files_.slides);
        return tr("幻灯片");
    case Tab::ask:
        return tr("问答");
    }
    return {};
}

bool SessionPane::videoPanelShown() const { return videoPlace_ == VideoPlace::page && player_->hasVideo(); }

void SessionPane::setVideoPlace(VideoPlace place)
{
    if (place == videoPlace_)
        return;
    videoPlace_ = place;
    emit videoPlaceChanged();
}

void SessionPane::setSource(std::optional<double> seconds)
{
    if (seconds == source_)
        return;
    source_ = seconds;
    emit sourceChanged();
}

void SessionPane::setSourceValue(const QVariant& value)
{
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    // Undefined, text that is no number, NaN and infinity all clear the source; only a finite time
    // gets through from here.
    setSource(value.isValid() && ok && std::isfinite(seconds) ? std::optional(seconds) : std::nullopt);
}

void SessionPane::flashNoSource()
{
    if (!noSource_) {
        noSource_ = true;
        emit noSourceChanged();
    }
    // Each line starts a wait of its own; the first one to end clears the notice.
    QTimer::singleShot(noSourceMs, Qt::PreciseTimer, this, [this] {
        if (noSource_) {
            noSource_ = false;
            emit noSourceChanged();
        }
    });
}

void SessionPane::setShowText(bool on)
{
    if (on == showText_)
        return;
    showText_ = on;
    emit showTextChanged();
    scheduleRender(Scope::jobs);
}

void SessionPane::setAskOpen(bool open)
{
    if (open == askOpen_)
        return;
    askOpen_ = open;
    emit askOpenChanged();
}

void SessionPane::setDraft(const std::optional<QString>& draft)
{
    // No draft and an empty draft count as different values.
    if (draft == draft_)
        return;
    draft_ = draft;
    emit draftChanged();
}

void SessionPane::editOutline()
{
    if (!hooks_.outline)
        return;
    // Raised before the sheet is presented, and lowered by the handler connected in the
    // constructor when the sheet reports it is closed.
    editingOutline_ = true;
    emit editingOutlineChanged();
    const QPointer<SessionPane> self(this);
    const QPointer<AppModel> model(&model_);
    hooks_.outline->present(model_.store().outline(meta_.id).value_or(QString()),
                            [self, model, id = meta_.id](QString text) {
                                // Written so the call may come after the page is gone: the text is
                                // still saved under the id copied here, and only the failure
                                // message needs the page.
                                if (!model)
                                    return;
                                // Not written: said so.
                                if (const auto failed = model->saveOutline(text, id); failed && self)
                                    self->dialogs().ask(tr("没能保存大纲"), *failed, {tr("好")}, [](int) {});
                            });
}

// Fits a time into the recording, or returns nothing for NaN and infinity. The longer of the
// stored and the player's length is the limit, as either may still be zero: with 60 and 62.5, 70
// becomes 62.5 and -3 becomes 0. With both zero the end is unknown and 70 stays.
std::optional<double> SessionPane::clampedMoment(double seconds) const
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    const double length = std::max(meta_.duration, player_->duration());
    seconds = std::max(seconds, 0.0);
    return length > 0 ? std::min(seconds, length) : seconds;
}

void SessionPane::playMoment(double seconds)
{
    if (player_->available())
        player_->play(seconds);
    // Set even when nothing can play yet: a start-up load still under way plays from this source
    // once the media is ready.
    setSource(seconds);
}

bool SessionPane::openLink(const QString& link)
{
    // A citation: the recording it names, at its moment, when that recording exists.
    if (const auto citation = SeriesText::parseCitationLink(link)) {
        const auto target = model_.meta(citation->id);
        const bool listed = std::any_of(model_.sessions().begin(), model_.sessions().end(),
                                        [&](const SessionMeta& m) { return m.id == citation->id; });
        if (!listed || !target)
            return false;
        const double length = target->duration;
        // A length of zero is unknown and sets no limit; with a length of 1800, a citation at 2000
        // opens at 1800.
        const double seconds = length > 0 ? std::min(citation->seconds, length) : citation->seconds;
        model_.openSession(citation->id, seconds);
        return true;
    }
    if (link.startsWith(seekScheme)) {
        bool ok = false;
        const double seconds = link.mid(seekScheme.size()).toDouble(&ok);
        // Text such as "inf" parses as a number, and clampedMoment() then turns it down.
        const auto moment = ok ? clampedMoment(seconds) : std::nullopt;
        if (!moment)
            return false;  // never handed on: the desktop knows nothing of this scheme
        playMoment(*moment);
        setAskOpen(false);
        return true;
    }
    // Web and mail links go to the desktop, our own to the window (for recordings that
    // exist); nothing else opens.
    const QString scheme = QUrl(link).scheme().toLower();
    static const QStringList handedOn = {u"http"_s, u"https"_s, u"mailto"_s, u"orlatch"_s, u"kest"_s};
    if (!handedOn.contains(scheme))
        return false;
    if (hooks_.openLink)
        return hooks_.openLink(link);
    return Links::instance()->open(link) == Links::Desktop;
}

QString SessionPane::fileSizeText(const QString& path)
{
    const QFileInfo file(path);
    return byteCountText(file.exists() ? file.size() : 0);
}

QString SessionPane::byteCountText(qint64 bytes)
{
    // SI units step by 1000: in English 1,500,000 bytes reads "1.5 MB". A negative count is taken
    // as zero.
    return L10n::locale().formattedDataSize(std::max<qint64>(bytes, 0), 1, QLocale::DataSizeSIFormat);
}

QString SessionPane::selectedSentenceText(QObject* focused)
{
    // Items opt in through a sentenceText property; an object without one reads as false, so a
    // selection elsewhere gives an empty text.
    if (!focused || !focused->property("sentenceText").toBool())
        return {};
    const QString selected = focused->property("selectedText").toString();
    if (selected.size() < 1 || selected.size() > 30)
        return {};
    return selected.trimmed();
}

void SessionPane::shown()
{
    if (retired_)
        return;
    // Set first, because the load started below is dropped when the page is not on screen.
    onScreen_ = true;
    emit appearing();
    head_->followTitle();
    // Before the load, so that the source is in place when start-up playback looks for it.
    takePendingSeek();
    loadMedia(true);
}

void SessionPane::retire()
{
    // Set before anything else, so a pass already asked for does nothing and shown() can no longer
    // bring the page back.
    retired_ = true;
    hidden();
    // findChildren() goes through the whole tree, so parts of parts are cut off too; the page
    // itself is not in it and is added.
    QList<QObject*> parts = findChildren<QObject*>();
    parts.append(this);
    for (QObject* part : parts) {
        disconnect(&model_, nullptr, part, nullptr);
        disconnect(&model_.recorder(), nullptr, part, nullptr);
    }
}

void SessionPane::hidden()
{
    if (!onScreen_)
        return;
    // Cleared before unloading, so a load still waiting finds itself out of date and does not
    // start playback.
    onScreen_ = false;
    emit leaving();
    player_->unload();
}

void SessionPane::markAtPlayback()
{
    if (!player_->available() || beingRecorded())
        return;
    const double now = player_->clock()->time();
    if (!player_->playing() && now == 0)
        return;
    // While playing, the mark goes five seconds back but not before the start: 12 gives 7 and 3
    // gives 0. Paused, it goes exactly where the playback stands.
    model_.addReviewMark(meta_.id, player_->playing() ? std::max(now - 5, 0.0) : now);
}

bool SessionPane::beingRecorded() const
{
    const auto current = model_.recorder().current();
    return current && current->id == meta_.id;
}

void SessionPane::takePendingSeek()
{
    const auto request = model_.pendingSeek();
    if (!request || request->id != meta_.id)
        return;  // another recording's stays pending
    // Taken off before it is used, so it is followed once, even when its time turns out unusable.
    model_.setPendingSeek(std::nullopt);
    const auto moment = clampedMoment(request->seconds);
    if (!moment)
        return;
    setSource(*moment);
    if (player_->available())
        player_->play(*moment);
}

void SessionPane::loadMedia(bool startUp)
{
    if (!SessionStore::isValidId(meta_.id))
        return;
    const SessionStore& store = model_.store();
    // Each load takes the next number, which makes all earlier ones out of date.
    const quint64 load = ++mediaLoads_;
    const QPointer<SessionPane> self(this);
    // A load that ends after a newer one, or after the page left the screen, is dropped.
    const auto current = [self, load] { return self && self->mediaLoads_ == load && self->onScreen_; };
    loadPageMedia(self, player_, store.audioURL(meta_.id), store.videoURL(meta_.id), meta_.videoOffset.value_or(0),
                  current, startUp);
}

void SessionPane::followMeta()
{
    const auto& sessions = model_.sessions();
    const auto it = std::find_if(sessions.begin(), sessions.end(),
                                 [&](const SessionMeta& m) { return m.id == meta_.id; });
    // A recording gone from the list keeps the last values read, so the page's state stays whole.
    if (it == sessions.end() || *it == meta_)
        return;
    // Compared before the copy is replaced. Other changes leave the title field alone, so they
    // neither clear a refusal nor touch typed text.
    const bool retitled = it->title != meta_.title;
    meta_ = *it;
    emit metaChanged();
    if (retitled)
        head_->followTitle();
}

void SessionPane::scheduleRender(Scope scope)
{
    // Once per turn of the event loop, however many changes the model announced in it.
    if (scope == Scope::all)
        fullRenderAsked_ = true;
    render_.ask();
}

void SessionPane::readFiles()
{
    const QString id = meta_.id;
    // Built from empty, so an invalid id reads as a recording with no files.
    Files files;
    if (SessionStore::isValidId(id)) {
        (void)model_.revision();  // every file read below follows the revision
        const SessionStore& store = model_.store();
        files.video = store.videoURL(id);
        files.videoBytes = files.video ? QFileInfo(*files.video).size() : 0;
        files.audio = QFile::exists(store.audioURL(id));
        files.text = !model_.rawParagraphs(id).empty();
        files.slides = int(model_.slides(id).size());
        files.marks = int(store.marks(id).size());
        if (const auto translation = model_.translation(id); translation && !translation->paragraphs.empty())
            files.translation = translation->target;
        files.speakers = model_.speakerFile(id).has_value();
        files.backup = model_.hasTranscriptBackup(id);
        files.handEdits = model_.handEditCount(id);
    }
    if (files == files_)
        return;
    // Both are worked out before files_ is replaced. They look at the video's path and the sound
    // file's arrival: a video that only changed size updates files_ but does not reload the player
    // here.
    const bool videoMoved = files.video != files_.video;
    const bool audioCame = files.audio && !files_.audio;
    files_ = std::move(files);
    emit filesChanged();
    // A merged, cropped or removed video, or a sound file made after the page opened (the
    // repack of audio.pcm): the player takes the new files.
    if ((videoMoved || audioCame) && onScreen_)
        loadMedia();
}

void SessionPane::render()
{
    fullRenderAsked_ = false;
    // The order matters: the tabs and media state are worked out from the files, renderJobs() asks
    // the report whether there is one, and the report view comes last, when it is settled whether
    // the report shows.
    readFiles();
    head_->refresh();
    summary_->refresh();
    report_->refresh();
    renderJobs();
    reportView_->refresh();
}

void SessionPane::renderJobs()
{
    const QString id = meta_.id;
    const bool showsReport = tab_ == Tab::summary && online() && report_->hasReport() && !showText_
                             && !model_.jobs().contains(id);
    const bool hasMedia = player_->available() || files_.video || files_.audio;
    // Until the player is ready the files decide; after that the player does, so a video file it
    // did not take up no longer counts.
    const bool hasVideo = player_->available() ? player_->hasVideo() : files_.video.has_value();
    const QString videoJob = model_.videoJobs().value(id);
    // Taken before showsReport_ changes, to tell the moment the report appears from a pass where
    // it already showed.
    const bool reportNowShown = showsReport && !showsReport_;
    if (showsReport != showsReport_) {
        showsReport_ = showsReport;
        emit showsReportChanged();
    }
    if (hasMedia != hasMedia_ || hasVideo != hasVideo_) {
        hasMedia_ = hasMedia;
        hasVideo_ = hasVideo;
        emit mediaChanged();
    }
    if (videoJob != videoJob_) {
        const bool checkEnded = videoJob.isEmpty();
        videoJob_ = videoJob;
        emit videoJobChanged();
        // The black-bar check ended: the player takes the video as it now is.
        if (checkEnded && onScreen_)
            loadMedia();
    }
    // The dock's mark button, except on the recording in progress.
    if (const bool markable = !beingRecorded(); markable != dock_->hasMark())
        dock_->setOnMark(markable ? std::function<void()>([this] { markAtPlayback(); }) : std::function<void()>());
    summary_->refreshJob();
    controls_->refresh();
    report_->refreshJobs();
    notices_->refresh();
    sourceCard_->refresh();
    std::vector<QVariantMap> tabs;
    for (Tab tab : visibleTabs())
        tabs.push_back({{u"key"_s, rawValue(tab)}, {u"title"_s, tabTitle(tab)}, {u"symbol"_s, tabSymbol(tab)}});
    tabs_->setRows(std::move(tabs));
    // A pass for jobs alone would otherwise leave a newly shown report without its page; render()
    // refreshes the view in any case.
    if (reportNowShown)
        reportView_->refresh();
    emit rendered();
}
