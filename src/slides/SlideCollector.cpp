/*
 * Runs each frame through two serial queues: one compares grids in the detector, the other
 * recognises text and writes files, so slow recognition does not hold up the comparison. The
 * detector is touched only on the first queue, the recogniser and the file numbering only on the
 * second once construction is over. The lock guards the slide list and the busy flag, which are
 * shared between threads. Both ways of finishing send a marker through the queues in that same
 * order.
 */
#include "slides/SlideCollector.h"

#include "core/AppLog.h"
#include "library/Slides.h"
#include "slides/SlideGrid.h"
#include "summary/WriteLanguage.h"

#include <QDir>
#include <QHash>
#include <QImageWriter>
#include <QSaveFile>

#include <qcoro/qcorofuture.h>

#include <QFutureInterface>

#include <cmath>
#include <future>

using namespace Qt::StringLiterals;

QStringList SlideCollector::ocrLanguages(const std::optional<QString>& locale)
{
    if (!locale || locale->isEmpty())
        return {u"zh-Hans"_s, u"en-US"_s};
    const WriteLanguage language = WriteLanguages::fromLocale(*locale);
    static const QHash<QString, QString> further = {
        {u"ru"_s, u"ru-RU"_s}, {u"uk"_s, u"uk-UA"_s}, {u"th"_s, u"th-TH"_s}, {u"vi"_s, u"vi-VN"_s},
        {u"ar"_s, u"ar-SA"_s}, {u"tr"_s, u"tr-TR"_s}, {u"id"_s, u"id-ID"_s}, {u"cs"_s, u"cs-CZ"_s},
        {u"da"_s, u"da-DK"_s}, {u"nl"_s, u"nl-NL"_s}, {u"nb"_s, u"nb-NO"_s}, {u"ms"_s, u"ms-MY"_s},
        {u"pl"_s, u"pl-PL"_s}, {u"ro"_s, u"ro-RO"_s}, {u"sv"_s, u"sv-SE"_s},
    };
    switch (language) {
    case WriteLanguage::en:
        return {u"en-US"_s};
    case WriteLanguage::zh:
        return {u"zh-Hans"_s, u"en-US"_s};
    case WriteLanguage::zhHant:
        return {u"zh-Hant"_s, u"en-US"_s};
    case WriteLanguage::es:
        return {u"es-ES"_s, u"en-US"_s};
    case WriteLanguage::fr:
        return {u"fr-FR"_s, u"en-US"_s};
    case WriteLanguage::de:
        return {u"de-DE"_s, u"en-US"_s};
    case WriteLanguage::it:
        return {u"it-IT"_s, u"en-US"_s};
    case WriteLanguage::pt:
        return {u"pt-BR"_s, u"en-US"_s};
    case WriteLanguage::ja:
        return {u"ja-JP"_s, u"en-US"_s};
    case WriteLanguage::ko:
        return {u"ko-KR"_s, u"en-US"_s};
    default:
        break;
    }
    // Languages with a case above never get here. Of the rest, "ru" gives ru-RU then en-US, and a
    // code missing from the table falls through to English alone.
    if (const auto it = further.constFind(WriteLanguages::code(language)); it != further.constEnd())
        return {*it, u"en-US"_s};
    return {u"en-US"_s};
}

bool SlideCollector::isHandle(const QString& line)
{
    const QString trimmed = [&] {
        qsizetype from = 0;
        qsizetype to = line.size();
        while (from < to && (line[from] == u' ' || line[from] == u'\t'))
            ++from;
        while (to > from && (line[to - 1] == u' ' || line[to - 1] == u'\t'))
            --to;
        return line.mid(from, to - from);
    }();
    if (trimmed.isEmpty() || (trimmed[0] != u'@' && trimmed[0] != QChar(0xFF20)))
        return false;
    qsizetype run = 0;
    // Counts whole code points, so a character outside the basic plane is one and not two. Only
    // the first word matters: "@ab hello" is a handle, while "@a" and "@ ab" are not.
    for (const char32_t c : trimmed.mid(1).toUcs4()) {
        if (QChar::isSpace(c))
            break;
        ++run;
    }
    return run >= 2;
}

QString SlideCollector::slideText(const std::vector<TextRecognizer::Line>& lines, const std::vector<bool>& sideBlocks)
{
    QStringList kept;
    for (const TextRecognizer::Line& line : lines) {
        if (line.confidence < 0.3)
            continue;
        // A list of any other length, such as an empty one, turns the position filter off instead
        // of being indexed out of range.
        if (sideBlocks.size() == size_t(SlideDetector::blockCount)) {
            const QPointF mid = line.box.center();
            // The centre is taken as fractions of the picture: (0.9, 0.5) falls in column 14, row
            // 4, which is block 78. The clamp keeps a centre on the right or bottom edge inside
            // the 16 x 9 blocks.
            const int column = std::clamp(int(std::trunc(mid.x() * 16)), 0, 15);
            const int row = std::clamp(int(std::trunc(mid.y() * 9)), 0, 8);  // the box's origin is the top left
            if (sideBlocks[size_t(row * 16 + column)])
                continue;  // a chat column or a camera caption, not slide text
        }
        if (!isHandle(line.text))
            kept.append(line.text);
    }
    return kept.join(u'\n');
}

SlideCollector::SlideCollector(QString id, SessionStore store, std::optional<QString> locale)
    : id_(std::move(id)), store_(std::move(store))
{
    if (!locale)
        if (const auto meta = store_.meta(id_))
            locale = meta->locale;
    ocrLanguages_ = ocrLanguages(locale);
    slides_ = store_.slides(id_);
    // Numbering goes on after the slides already stored: with three in the list the next is number
    // 4.
    nextIndex_ = int(slides_.size()) + 1;
    if (SessionStore::isValidId(id_))
        QDir().mkpath(store_.slidesFolder(id_));
}

SlideCollector::~SlideCollector() = default;

void SlideCollector::add(const QImage& frame, double time)
{
    {
        std::lock_guard hold(lock_);
        if (busy_)
            return;
        // Covers the grid and detector step only; the flag is cleared while the slide's text may
        // still be waiting on the other queue.
        busy_ = true;
    }
    queue_.async([this, frame, time] {
        if (const auto grid = SlideGrid::fromImage(frame)) {
            if (const auto event = detector_.step(*grid, time)) {
                // The side blocks are copied now because the detector may have changed them by the
                // time the text queue gets to this slide.
                ocrQueue_.async([this, frame, sides = detector_.sideBlocks, at = event->keep] {
                    keep(frame, sides, at, {});
                });
            }
        }
        std::lock_guard hold(lock_);
        busy_ = false;
    });
}

void SlideCollector::add(const SlideDetector::Grid& grid, const std::function<QImage()>& picture, double time)
{
    std::optional<SlideDetector::Event> event;
    std::vector<bool> sides;
    // Waits for the detector's queue, so the references captured here stay valid and the copied
    // side blocks belong to this very step.
    queue_.sync([&] {
        event = detector_.step(grid, time);
        sides = detector_.sideBlocks;
    });
    if (!event)
        return;
    QImage image = picture();
    // Must come before the acquire below: returning after it would keep a place that nothing gives
    // back. The detector still counts this slide as kept.
    if (image.isNull())
        return;
    // Bounds how many full pictures are held in memory for recognition. The place is given back by
    // the function passed to keep().
    waiting_.acquire();
    ocrQueue_.async([this, image = std::move(image), sides = std::move(sides), at = event->keep] {
        keep(image, sides, at, [this] { waiting_.release(); });
    });
}

QString SlideCollector::recognise(const QImage& image, const std::vector<bool>& sideBlocks)
{
    if (!recognizer_) {
        recognizer_ = std::make_unique<TextRecognizer>(ocrLanguages_);
        if (!recognizer_->missingLanguages().isEmpty())
            AppLog::info(u"slide text recognition has no data for "_s + recognizer_->missingLanguages().join(u", "_s)
                         + u"; those languages read as no text"_s);
    }
    try {
        return slideText(recognizer_->recognize(image), sideBlocks);
    } catch (const std::exception& e) {
        AppLog::error(u"slide text recognition failed: "_s + QString::fromUtf8(e.what()));
        // A failed recognition counts as empty text, so keep() goes on and can still save the
        // picture.
        return {};
    }
}

void SlideCollector::keep(QImage image, std::vector<bool> sideBlocks, double time, std::function<void()> done)
{
    const QString text = recognise(image, sideBlocks);
    // The inner function lets every early return below still reach done(), without which the
    // reading thread would in time block for good in add().
    [&] {
        {
            std::lock_guard hold(lock_);
            // Compares with the last listed slide only, so a text seen earlier in the recording
            // can be saved again.
            if (!slides_.empty() && Slides::isSameText(text, slides_.back().text))
                return;
        }
        if (!SessionStore::isValidId(id_) || !QDir(store_.folder(id_)).exists())
            return;  // the recording was deleted or discarded meanwhile
        const QString file = Slides::fileName(nextIndex_, time);
        // The file takes its final name only on commit(); a failed write leaves no half-written
        // picture behind.
        QSaveFile out(store_.slidesFolder(id_) + u'/' + file);
        if (!out.open(QIODevice::WriteOnly))
            return;
        QImageWriter writer(&out, "jpeg");
        writer.setQuality(75);
        if (!writer.write(image) || !out.commit())
            return;  // the number is not used up
        ++nextIndex_;
        int count = 0;
        {
            std::lock_guard hold(lock_);
            slides_.push_back({time, file, text});
            store_.saveSlides(slides_, id_);
            std::stable_sort(slides_.begin(), slides_.end(),
                             [](const Slide& a, const Slide& b) { return a.time < b.time; });
            count = int(slides_.size());
        }
        // Called after the lock is released, so a slow callback does not hold up add(), and one
        // that calls add() does not deadlock.
        if (onSlide)
            onSlide(count);
    }();
    if (done)
        done();
}

void SlideCollector::finishNow()
{
    std::promise<void> drained;
    auto future = drained.get_future();
    // The marker passes through the frame queue first because a frame still waiting there may add
    // work to the text queue. Captures by reference are fine as this thread waits until the marker
    // arrives.
    queue_.async([this, &drained] { ocrQueue_.async([&drained] { drained.set_value(); }); });
    future.wait();
}

QCoro::Task<> SlideCollector::finish()
{
    QFutureInterface<void> drained;
    drained.reportStarted();
    QFuture<void> future = drained.future();
    // Copies of the interface share one state, so the marker completes the future awaited below.
    // The collector must outlive this wait.
    queue_.async([this, drained]() mutable {
        ocrQueue_.async([drained]() mutable { drained.reportFinished(); });
    });
    co_await future;
}
