#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// One picture of the screen video as the encoder takes it: 8-bit planar 4:2:0
// (Y, then U and V at half size), BT.601 video range, even sides.
class VideoPicture {
public:
    explicit VideoPicture(QSize size);

    QSize size() const { return size_; }
    int strideY() const { return strideY_; }
    int strideUV() const { return strideUV_; }
    std::uint8_t* y() { return bytes_.data(); }
    std::uint8_t* u() { return bytes_.data() + offsetU_; }
    std::uint8_t* v() { return bytes_.data() + offsetV_; }
    const std::uint8_t* y() const { return bytes_.data(); }
    const std::uint8_t* u() const { return bytes_.data() + offsetU_; }
    const std::uint8_t* v() const { return bytes_.data() + offsetV_; }
    const std::uint8_t* data() const { return bytes_.data(); }
    size_t byteSize() const { return bytes_.size(); }

    void copyFrom(const VideoPicture& other);  // same size
    // A 32-bit picture (Format_RGB32 or ARGB32) converted, scaled to this size when it differs.
    void fill(const QImage& image);
    // In colour, scaled to at most `maxHeight` pixels high (0: its own size).
    QImage toImage(int maxHeight = 0) const;

private:
    QSize size_;
    int strideY_ = 0;
    int strideUV_ = 0;
    size_t offsetU_ = 0;
    size_t offsetV_ = 0;
    std::vector<std::uint8_t> bytes_;
};

// Pictures of one size handed out again once nobody holds them: a frame a tick
// allocates nothing once the pool has its few.
class PicturePool {
public:
    explicit PicturePool(QSize size);
    std::shared_ptr<VideoPicture> take();

private:
    struct Shelf {
        std::mutex lock;
        std::vector<std::unique_ptr<VideoPicture>> free;
    };
    QSize size_;
    std::shared_ptr<Shelf> shelf_ = std::make_shared<Shelf>();
};
