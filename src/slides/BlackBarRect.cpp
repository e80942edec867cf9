/*
 * Samples a video for dark bands and, when some are worth removing, has the file cropped. Small
 * grey frames go through contentRect(), their rectangles through combine(), and the result through
 * videoRect() into the video's own pixels. Standard exceptions while sampling end as "nothing to
 * crop", whereas errors of the crop itself reach the caller.
 */
#include "slides/BlackBars.h"

#include "platform/video/VideoFrameReader.h"

#include <QImage>
#include <QString>

namespace BlackBars {

std::optional<QRect> blackBarRect(const QString& video)
{
    try {
        VideoFrameReader reader(video);
        const double duration = reader.duration();
        const QSize natural = reader.size();
        if (!(duration > 0) || natural.isEmpty())
            return std::nullopt;
        std::vector<QRect> rects;
        QSize frame;
        for (int i = 0; i < 40; ++i) {
            // The half step keeps samples off the very start and end: an 80 s video is read at 1
            // s, 3 s and so on up to 79 s.
            const QImage gray = reader.grayAt(duration * (i + 0.5) / 40, 160);
            // A missing frame costs only its own sample; combine() can still answer from five
            // rectangles.
            if (gray.isNull())
                continue;
            frame = gray.size();
            // One byte a pixel without gaps, as the content test reads it.
            std::vector<std::uint8_t> bytes(size_t(gray.width() * gray.height()));
            for (int y = 0; y < gray.height(); ++y)
                std::copy_n(gray.constScanLine(y), gray.width(), bytes.begin() + qsizetype(y) * gray.width());
            if (const auto r = contentRect(bytes, gray.width(), gray.height()))
                rects.push_back(*r);
        }
        if (frame.width() <= 0)
            return std::nullopt;
        const auto combined = combine(rects, frame.width(), frame.height());
        if (!combined)
            return std::nullopt;
        return videoRect(*combined, frame, natural);
    } catch (const std::exception&) {
        return std::nullopt;  // unreadable: a video without bars to its callers
    }
}

}  // namespace BlackBars

#include "platform/video/VideoCropper.h"
#include "screen/VideoPlan.h"

namespace BlackBars {

bool cropBlackBars(const QString& video)
{
    const auto rect = blackBarRect(video);
    if (!rect)
        return false;
    return cropVideo(video, {*rect, VideoPlan::averageBitRate, VideoPlan::frameRate, VideoPlan::keyFrameInterval});
}

}  // namespace BlackBars
