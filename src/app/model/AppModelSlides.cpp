// The slide list of a recording as the views read it, deleting one slide, and
// deleting a recording's video.

#include "app/model/AppModel.h"

#include "core/AppLog.h"
#include "library/SessionStore.h"
#include "library/Slides.h"
#include "services/Notifier.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

std::vector<Slide> AppModel::slides(const QString& id)
{
    if (!SessionStore::isValidId(id))
        return {};
    const QFileInfo index(store_.slidesIndexURL(id));
    const QString stamp = (index.exists() ? QString::number(index.lastModified().toMSecsSinceEpoch() / 1000.0, 'f', 3)
                                          : u"0"_s)
                          + u':' + QString::number(index.exists() ? index.size() : 0);
    if (const auto it = slideCache_.constFind(id); it != slideCache_.constEnd() && it->key == stamp)
        return it->slides;
    std::vector<Slide> slides = store_.slides(id);
    slideCache_.insert(id, CachedSlides{stamp, slides});
    return slides;
}

void AppModel::deleteSlide(const Slide& slide, const QString& id)
{
    if (!SessionStore::isValidId(id) || slideJobs_.contains(id))
        return;
    std::vector<Slide> kept = store_.slides(id);
    std::erase_if(kept, [&](const Slide& s) { return s.file == slide.file; });
    store_.saveSlides(kept, id);
    // Only a name of the collector's form reaches the disk: a crafted one deletes nothing.
    if (Slides::isFileName(slide.file)) {
        QFile::remove(store_.slideImageURL(slide.file, id));
        QFile::remove(store_.slidesFolder(id) + u"/report/"_s + slide.file);
    }
    slideCache_.remove(id);
    raiseRevision();
    refreshReportPage(id);
}

void AppModel::deleteVideo(const QString& id)
{
    if (!SessionStore::isValidId(id))
        return;
    if (slideTasks_.contains(id)) {
        TaskHandle task = slideTasks_.take(id);  // a copy is the same handle
        task.cancel();
    }
    if (slideJobs_.contains(id))
        setSlideJob(id, std::nullopt);
    try {
        store_.trashVideo(id);
    } catch (const SessionStoreError& e) {
        // The video stays where it was, and so does what meta.json says of it.
        AppLog::error(u"moving the video of "_s + id + u" to the trash failed: "_s + e.userText());
        const QString title = store_.meta(id) ? store_.meta(id)->title : id;
        notifier().post(tr("视频没能移到回收站"), tr("「%1」的视频没能移到回收站（%2），还留着。").arg(Notifier::name(title), e.detail()), id,
                        false, u"discarded"_s);
        reloadSessions();
        raiseRevision();
        return;
    }
    if (auto meta = store_.meta(id)) {
        meta->videoOffset.reset();
        meta->screenHidden.reset();
        try {
            store_.save(*meta);
        } catch (const SessionStoreError&) {
        }
    }
    reloadSessions();
    raiseRevision();
}
