/*
 * Serves reduced slide pictures from a shared cache and decodes a file only on a miss. The key
 * carries the modification time, so a changed file normally gets a new entry and the old one ages
 * out. One lock guards the cache but is not held while decoding, so a slow file does not block
 * other threads.
 */
#include "slides/SlideThumbnails.h"

#include "summary/SlideNotes.h"

#include <QCache>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

#include <mutex>

using namespace Qt::StringLiterals;

namespace SlideThumbnails {

namespace {

struct Cache {
    std::mutex lock;
    QCache<QString, QImage> images{cacheBytes / 1024};  // costs in KiB: QCache counts in int
};

Cache& cache()
{
    static Cache shared;
    return shared;
}

// Shortest exact decimal with at least one digit after the point: 0 is "0.0".
QString seconds(double value)
{
    QString text = QString::number(value, 'g', 17);
    // 'g' at 17 digits is exact but not always shortest; try shorter forms that read back the same.
    for (int digits = 1; digits <= 17; ++digits) {
        const QString shorter = QString::number(value, 'g', digits);
        if (shorter.toDouble() == value) {
            text = shorter;
            break;
        }
    }
    // A whole number of seconds can read back early in exponent form: 1700000000 matches at two
    // digits as 1.7e+09. It is then written in fixed form, as 1700000000.000000.
    if (text.contains(u'e'))
        text = QString::number(value, 'f', 6);
    if (!text.contains(u'.'))
        text += u".0"_s;
    return text;
}

}  // namespace

QString key(const QString& file, int maxPixel)
{
    const QFileInfo info(file);
    const QDateTime modified = info.lastModified();
    // A file without a valid modification time, such as a missing one, counts as time 0 and its
    // key ends in "0.0".
    const double time = modified.isValid() ? double(modified.toMSecsSinceEpoch()) / 1000.0 : 0.0;
    return QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) + u'#'
           + QString::number(maxPixel) + u'-' + seconds(time);
}

QImage image(const QString& file, int maxPixel)
{
    const QString k = key(file, maxPixel);
    {
        std::lock_guard hold(cache().lock);
        // The picture is copied out while the lock is held, since another thread's insert could
        // evict the entry and delete it. The copy shares its pixels, so it costs little.
        if (const QImage* hit = cache().images.object(k))
            return *hit;
    }
    QImageReader reader(file);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid())
        return {};
    // Only ever scales down: 4000 x 2000 at 480 becomes 480 x 240, while a smaller picture keeps
    // its size. The size must be set before read() to take effect in decoding.
    if (std::max(size.width(), size.height()) > maxPixel)
        reader.setScaledSize(size.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio));
    QImage out = reader.read();
    if (out.isNull())
        return {};
    std::lock_guard hold(cache().lock);
    // The cache owns the new copy. A 480 x 270 picture at 4 bytes a pixel costs 506; the minimum
    // of 1 keeps tiny pictures from counting as free. Two threads that missed together both
    // insert, and the later entry replaces the earlier.
    cache().images.insert(k, new QImage(out), int(std::max<qsizetype>(1, out.sizeInBytes() / 1024)));
    return out;
}

void clear()
{
    std::lock_guard hold(cache().lock);
    cache().images.clear();
}

QString tip(const Slide& slide)
{
    if (slide.text.isEmpty())
        return QCoreApplication::translate("SlideThumb", "点开看大图");
    return Slides::oneLine(slide.text, 200);
}

}  // namespace SlideThumbnails
