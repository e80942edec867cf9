#pragma once

#include "base/SerialQueue.h"
#include "library/SessionStore.h"
#include "library/Slide.h"
#include "platform/ocr/TextRecognizer.h"
#include "slides/SlideDetector.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <vector>

// Turns screen frames into slides: a grey grid of each frame goes to the slide
// detector, and each new slide has its text recognised and is written as a JPEG
// with its entry in slides.json, while the recording still runs (live) or while
// a finished video is read (extraction).
class SlideCollector {
public:
    // `locale`: the recording's speech locale; none takes it from the recording's meta.
    SlideCollector(QString id, SessionStore store, std::optional<QString> locale);
    ~SlideCollector();
    SlideCollector(const SlideCollector&) = delete;
    SlideCollector& operator=(const SlideCollector&) = delete;

    // After each saved slide, with the number of slides now listed; on the text queue.
    std::function<void(int)> onSlide;

    // A live frame and its time on the recording's time line. Returns at once; a
    // frame that comes while the previous one is still examined is dropped.
    void add(const QImage& frame, double time);
    // A frame of a video being read: its grid, a way to make its full picture (asked
    // only for a new slide, on the caller's thread) and its time. Blocks while the
    // frame is examined and while three slides already wait for their text.
    void add(const SlideDetector::Grid& grid, const std::function<QImage()>& picture, double time);
    // Returns once all work handed in before has finished, slides.json included.
    QCoro::Task<> finish();
    // The same, blocking the caller (for a thread of its own).
    void finishNow();

    const QStringList& ocrLanguages() const { return ocrLanguages_; }

    // The recognition languages of a speech locale (none or empty: Chinese and English).
    static QStringList ocrLanguages(const std::optional<QString>& locale);
    // The slide text from recognised lines: lines below 0.3 confidence, lines centred in a
    // side block (with a list of 144) and account handles ("@name") left out.
    static QString slideText(const std::vector<TextRecognizer::Line>& lines, const std::vector<bool>& sideBlocks);
    // A line made of "@" (or its full-width form) and a handle of two or more characters.
    static bool isHandle(const QString& line);

private:
    void keep(QImage image, std::vector<bool> sideBlocks, double time, std::function<void()> done);
    QString recognise(const QImage& image, const std::vector<bool>& sideBlocks);

    QString id_;
    SessionStore store_;
    QStringList ocrLanguages_;
    std::mutex lock_;
    bool busy_ = false;
    std::vector<Slide> slides_;
    int nextIndex_ = 1;
    SlideDetector detector_;  // on queue_ only
    std::unique_ptr<TextRecognizer> recognizer_;  // on ocrQueue_ only, made at first use
    std::counting_semaphore<3> waiting_{3};
    // Declared last: their threads end (after running what is queued) before the rest goes.
    SerialQueue ocrQueue_{QStringLiteral("kest.slides.ocr")};
    SerialQueue queue_{QStringLiteral("kest.slides")};
};
