/*
 * Shows a recording's slides as rows and passes the user's actions on to the page, the player, the
 * clipboard or the model. refresh() copies the slide list, the job's progress and the presence of
 * a video; the properties are mostly read from these copies. Actions look the slide up by file
 * name in the copied list. Deleting and extracting change only the model, and the tab follows its
 * signals to catch up.
 */
#include "ui/session/slides/SlidesTab.h"

#include "app/model/AppModel.h"
#include "library/SessionStore.h"
#include "library/TranscriptTime.h"
#include "player/MediaPlayer.h"
#include "slides/SlideThumbnails.h"
#include "ui/session/SessionPane.h"
#include "ui/session/slides/SlideImages.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

SlidesTab::SlidesTab(SessionPane& page, QObject* parent)
    : QObject(parent),
      page_(page),
      rows_({"file", "time", "clock", "text", "tip", "image"}, this, RowListModel::Match::byKey),
      refresh_(*this, [this] { refresh(); })
{
    refresh_.follow(&page_, &SessionPane::filesChanged);
    refresh_.follow(&page_.model(), &AppModel::revisionChanged, &AppModel::slideJobsChanged);
    connect(page_.player(), &MediaPlayer::availableChanged, this, &SlidesTab::changed);
    refresh();
}

void SlidesTab::refresh()
{
    AppModel& model = page_.model();
    const QString id = page_.id();
    const bool valid = SessionStore::isValidId(id);
    list_ = valid ? model.slides(id) : std::vector<Slide>();
    hasVideo_ = page_.files().video.has_value();
    // An entry for this recording means a job is under way, and its value is the fraction done.
    // Without one, progress_ must be reset, because idle() is nothing more than progress_ being
    // empty.
    if (const auto it = model.slideJobs().constFind(id); it != model.slideJobs().constEnd())
        progress_ = *it;
    else
        progress_.reset();
    std::vector<QVariantMap> rows;
    for (const Slide& s : list_) {
        QUrl image;
        // A slide whose path cannot be built keeps its row with an empty image, so its text and
        // time can still be used.
        try {
            image = SlideImages::source(model.store().slideImageURL(s.file, id), SlideThumbnails::cardPixels);
        } catch (const std::exception&) {
        }
        rows.push_back({{u"file"_s, s.file},
                        {u"time"_s, s.time},
                        {u"clock"_s, Transcript::clock(s.time)},
                        {u"text"_s, s.text},
                        {u"tip"_s, SlideThumbnails::tip(s)},
                        {u"image"_s, image}});
    }
    rows_.setRows(std::move(rows));
    emit changed();
}

QString SlidesTab::progressText(double fraction)
{
    // Rounding down keeps 100% for a finished fraction: 0.999 gives 99. Values outside 0 to 1 are
    // clamped first.
    const double percent = std::floor(std::clamp(fraction, 0.0, 1.0) * 100);
    return tr("正在从视频里找幻灯片…%1%").arg(int(percent));
}

QString SlidesTab::progressText() const { return progress_ ? progressText(*progress_) : QString(); }

bool SlidesTab::playable() const { return page_.player()->available(); }

// Returns a copy, so the result stays usable if list_ is rebuilt. A file name no longer in the
// list gives nothing, and the actions then do nothing.
std::optional<Slide> SlidesTab::slide(const QString& file) const
{
    for (const Slide& s : list_)
        if (s.file == file)
            return s;
    return std::nullopt;
}

void SlidesTab::open(const QString& file)
{
    if (const auto s = slide(file))
        page_.setOpenSlide(*s);
}

void SlidesTab::playFrom(const QString& file)
{
    if (const auto s = slide(file); s && page_.player()->available())
        page_.player()->play(s->time);
}

void SlidesTab::copyText(const QString& file)
{
    const auto s = slide(file);
    // Checked before the clipboard is cleared, so a slide without text leaves its contents alone.
    if (!s || s->text.isEmpty())
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(s->text);
    }
}

void SlidesTab::remove(const QString& file)
{
    // While a job runs for this recording, deletion is ignored.
    if (!idle())
        return;
    if (const auto s = slide(file))
        page_.model().deleteSlide(*s, page_.id());
}

void SlidesTab::extract()
{
    // One job at a time per recording, and only with a video. The first search and a repeated one
    // both come through here.
    if (!idle() || !hasVideo_)
        return;
    page_.model().extractSlides(page_.id());
}
