/*
 * Holds planar 4:2:0 pictures in one buffer each, converts them from and to 32-bit images with
 * libyuv, and recycles them through a pool. The constructor fixes size, strides and plane offsets,
 * and the other methods rely on them staying as they are. The pool hands out shared pointers whose
 * deleter puts the picture back on a shelf under its lock, so the last reference may be dropped on
 * another thread.
 */
#include "platform/screen/VideoPicture.h"

#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cstring>

namespace {

// Rounds up to a multiple of 32: 683 gives 704, and 960 stays 960.
int aligned(int bytes) { return (bytes + 31) & ~31; }

constexpr size_t keptInPool = 16;  // the frames held back before encoding, and a few more

}  // namespace

// Sides are rounded down to even numbers, at least 2, since a chroma sample covers two by two
// pixels. 1367x769 becomes 1366x768 with strides 1376 and 704; U starts at 1376 * 768 = 1056768
// and V 704 * 384 bytes later.
VideoPicture::VideoPicture(QSize size)
    : size_(QSize(std::max(2, size.width() & ~1), std::max(2, size.height() & ~1)))
{
    strideY_ = aligned(size_.width());
    strideUV_ = aligned(size_.width() / 2);
    offsetU_ = size_t(strideY_) * size_t(size_.height());
    offsetV_ = offsetU_ + size_t(strideUV_) * size_t(size_.height() / 2);
    bytes_.resize(offsetV_ + size_t(strideUV_) * size_t(size_.height() / 2));
}

void VideoPicture::copyFrom(const VideoPicture& other)
{
    // Equal sizes mean equal strides and offsets, so one copy moves the three planes. A picture of
    // another size is ignored without a sign to the caller.
    if (other.size_ == size_)
        std::memcpy(bytes_.data(), other.bytes_.data(), bytes_.size());
}

void VideoPicture::fill(const QImage& picture)
{
    // A null image leaves the old contents in place.
    if (picture.isNull())
        return;
    QImage image = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                       ? picture
                       : picture.convertToFormat(QImage::Format_RGB32);
    // The comparison is with the rounded size, so an image with an odd side is scaled too.
    if (image.size() != size_) {
        QImage scaled(size_, QImage::Format_RGB32);
        libyuv::ARGBScale(image.constBits(), int(image.bytesPerLine()), image.width(), image.height(), scaled.bits(),
                          int(scaled.bytesPerLine()), size_.width(), size_.height(), libyuv::kFilterBilinear);
        image = scaled;
    }
    libyuv::ARGBToI420(image.constBits(), int(image.bytesPerLine()), y(), strideY_, u(), strideUV_, v(), strideUV_,
                       size_.width(), size_.height());
}

QImage VideoPicture::toImage(int maxHeight) const
{
    // This branch also ends the recursion below, which calls with the default of 0.
    if (maxHeight <= 0 || maxHeight >= size_.height()) {
        QImage out(size_, QImage::Format_RGB32);
        libyuv::I420ToARGB(y(), strideY_, u(), strideUV_, v(), strideUV_, out.bits(), int(out.bytesPerLine()),
                           size_.width(), size_.height());
        return out;
    }
    const double scale = double(maxHeight) / size_.height();
    // Shrinking before the colour conversion means only the small picture is converted. From
    // 1920x1080 with `maxHeight` 271 the width comes to 481, and the constructor rounds both sides
    // to 480x270; hence the scaler is given the sizes of `small`.
    VideoPicture small(QSize(std::max(2, int(size_.width() * scale)), maxHeight));
    libyuv::I420Scale(y(), strideY_, u(), strideUV_, v(), strideUV_, size_.width(), size_.height(), small.y(),
                      small.strideY_, small.u(), small.strideUV_, small.v(), small.strideUV_, small.size_.width(),
                      small.size_.height(), libyuv::kFilterBox);
    return small.toImage();
}

PicturePool::PicturePool(QSize size) : size_(size) {}

// A recycled picture still shows what its last user left in it, so the caller must overwrite it.
std::shared_ptr<VideoPicture> PicturePool::take()
{
    std::unique_ptr<VideoPicture> picture;
    {
        std::lock_guard hold(shelf_->lock);
        if (!shelf_->free.empty()) {
            picture = std::move(shelf_->free.back());
            shelf_->free.pop_back();
        }
    }
    if (!picture)
        picture = std::make_unique<VideoPicture>(size_);
    // The last holder, on whatever thread, puts it back; a pool gone meanwhile lets it go.
    return std::shared_ptr<VideoPicture>(picture.release(), [weak = std::weak_ptr<Shelf>(shelf_)](VideoPicture* p) {
        // Owned from the first line on, the picture is deleted when the pool is gone or its shelf
        // is full. It is declared outside the lock, so that deletion happens after the lock is
        // released.
        std::unique_ptr<VideoPicture> owned(p);
        if (const auto shelf = weak.lock()) {
            std::lock_guard hold(shelf->lock);
            if (shelf->free.size() < keptInPool)
                shelf->free.push_back(std::move(owned));
        }
    });
}
