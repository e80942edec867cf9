#pragma once

#include "library/Slide.h"

#include <QImage>
#include <QString>

// Reduced pictures of slide images for the slide views, each decoded once per file
// version and size straight at its reduced size, in one process-wide cache limited
// by the bytes it holds. Safe from any thread.
namespace SlideThumbnails {

inline constexpr int cardPixels = 480;      // a slide card
inline constexpr int galleryPixels = 2000;  // the gallery's large picture
inline constexpr int stripPixels = 240;     // the gallery's filmstrip

// The picture at most `maxPixel` on its longer side; a null image when the file cannot be
// read as an image (not remembered: the next call tries again).
QImage image(const QString& file, int maxPixel);
// Empties the cache (after slides were extracted anew).
void clear();
// The cache's key of a file at a size: its URL, "#", the size, "-" and its modification time.
QString key(const QString& file, int maxPixel);
// How many bytes the cache may hold.
inline constexpr qsizetype cacheBytes = 96 * 1024 * 1024;

// The card's hover tip: the slide's text in one line, at most 200 characters, or
// "点开看大图" when the slide has no text.
QString tip(const Slide& slide);

}  // namespace SlideThumbnails
