/*
 * Decodes a video once at whole-second times, shrinks each frame to a grey grid and hands it to a
 * collector that writes into a throwaway library beside the real one. The real slides folder is
 * touched only near the end, by a single swap, so a cancelled run or one without slides leaves it
 * as it was. From the moment the throwaway folder exists, each return path has to remove it.
 */
#include "slides/SlideExtraction.h"

#include "core/AppLog.h"
#include "platform/video/VideoFrameReader.h"
#include "slides/FolderSwap.h"
#include "slides/SlideCollector.h"
#include "slides/SlideGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cmath>

using namespace Qt::StringLiterals;

namespace SlideExtraction {

std::vector<double> seconds(double duration)
{
    std::vector<double> out;
    for (int s = 0; s < duration; ++s)
        out.push_back(s);
    return out;
}

namespace {

// Beside the library, on its disk, so the swap is a rename; only this user may enter it.
std::optional<QString> makeTemporaryRoot(const SessionStore& store)
{
    const QString parent = QFileInfo(store.root()).absolutePath();
    const QString root = parent + u"/kest-slides-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!QDir().mkpath(root))
        return std::nullopt;
    // The folder already exists at this point, so a failure to narrow its permissions has to take
    // it away again.
    if (!QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        QDir(root).removeRecursively();
        return std::nullopt;
    }
    return root;
}

}  // namespace

std::optional<int> extract(const QString& video, const QString& id, double offset, const SessionStore& store,
                           const std::function<void(double)>& progress, const std::function<bool()>& cancelled)
{
    std::unique_ptr<VideoFrameReader> reader;
    try {
        reader = std::make_unique<VideoFrameReader>(video);
    } catch (const std::exception& e) {
        AppLog::error(u"slide extraction could not read the video: "_s + QString::fromUtf8(e.what()));
        return 0;
    }
    const double duration = reader->duration();
    // Written as a negation so that a NaN duration is turned away as well.
    if (!(duration > 0))
        return 0;
    const std::vector<double> times = seconds(duration);

    const auto root = makeTemporaryRoot(store);
    if (!root) {
        AppLog::error(u"slide extraction could not make its temporary folder"_s);
        return std::nullopt;
    }
    const auto cleanUp = [&] { QDir(*root).removeRecursively(); };
    SessionStore temporary(*root + u"/Sessions"_s);
    QDir().mkpath(temporary.folder(id));
    std::optional<QString> locale;
    if (const auto meta = store.meta(id))
        locale = meta->locale;
    // Stays 0 unless the collector reports a slide, and 0 later means that no swap takes place.
    int saved = 0;
    {
        // The collector lives only inside this block, so it is gone before its folder is swapped
        // in or removed.
        SlideCollector collector(id, temporary, locale);
        collector.onSlide = [&saved](int count) { saved = count; };
        size_t handed = 0;
        const auto visit = [&](const VideoFrameReader::Frame& frame) {
            // Stopping here looks the same as reaching the end of the video, so cancelled() is
            // asked again after the block.
            if (cancelled())
                return false;
            ++handed;
            if (handed % 20 == 0 && progress)
                progress(double(handed) / double(times.size()));
            // The full picture is passed as a function and made only when asked for. It refers to
            // the frame, so it must be called before visit returns. A frame too small for a grid
            // is skipped, though it was counted for progress.
            if (const auto grid = SlideGrid::fromLuma(frame.luma, frame.width, frame.height, frame.stride))
                collector.add(*grid, [&frame] { return frame.image(); }, frame.shownAt + offset);
            return true;
        };
        try {
            reader->readAt(times, 0.5, visit);
        } catch (const std::exception& e) {
            // What was read so far still counts: a damaged end loses only its own seconds.
            AppLog::error(u"slide extraction stopped reading the video: "_s + QString::fromUtf8(e.what()));
        }
        collector.finishNow();
    }
    if (cancelled() || !QDir(store.folder(id)).exists()) {
        cleanUp();
        return std::nullopt;
    }
    if (saved == 0) {
        // Nothing found: the slides collected while recording stay as they are.
        cleanUp();
        return 0;
    }
    try {
        FolderSwap::replace(store.slidesFolder(id), temporary.slidesFolder(id));
    } catch (const std::exception& e) {
        AppLog::error(u"slides swap failed: "_s + QString::fromUtf8(e.what()));
        cleanUp();
        return std::nullopt;
    }
    if (progress)
        progress(1.0);
    // Counted in the real library after the swap rather than taken from `saved`, so the result is
    // what is there now.
    const int count = int(store.slides(id).size());
    cleanUp();
    return count;
}

}  // namespace SlideExtraction
