/*
 * Fills a session store with a fixed, computed lecture and makes a silent sound file of the same
 * length. The writing runs on one clock: segments and speaker turns are laid down together, the
 * paragraphs are derived from the segments, and the proofread text is derived from the paragraphs.
 * Everything is saved under the id of the session created first. The counts handed back are taken
 * from the same segments, so a test can compare a view with them instead of with literals.
 */
#include "TwoHourRecording.h"

#include "library/CleanupState.h"
#include "library/Mark.h"
#include "library/SessionStore.h"
#include "library/Slide.h"
#include "library/SpeakerFile.h"
#include "library/TranscriptParagraph.h"
#include "library/TranscriptSegment.h"
#include "support/MadeMedia.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace TwoHour {

const QStringList& pool()
{
    // The list must hold exactly `sentences` entries, since write() indexes it with n % sentences.
    // "new ral" and "gradient" each stand once in a single sentence, which keeps the hit counts
    // predictable.
    static const QStringList lines = {
        u"Today we look at how a new ral network learns from examples."_s,
        u"The gradient tells each weight which way to move."_s,
        u"A small learning rate keeps the steps steady."_s,
        u"We check the model on data it has never seen."_s,
        u"Overfitting means the model remembers instead of learning."_s,
        u"Regularisation adds a cost for large weights."_s,
        u"Batches make each step cheaper to compute."_s,
        u"The loss should fall and then level out."_s,
        u"Each layer turns its input into a new picture of the data."_s,
        u"At the end we compare the answer with the label."_s,
    };
    return lines;
}

namespace {

QString slideName(int index, double time)
{
    // Fractions of a second are cut off. Index 13 at 7195 s gives 0013_01-59-55.jpg.
    const int t = int(time);
    return u"%1_%2-%3-%4.jpg"_s.arg(index, 4, 10, QChar(u'0'))
        .arg(t / 3600, 2, 10, QChar(u'0'))
        .arg(t / 60 % 60, 2, 10, QChar(u'0'))
        .arg(t % 60, 2, 10, QChar(u'0'));
}

void writeSlideImage(const QString& path, int index)
{
    QImage image(640, 360, QImage::Format_RGB32);
    // Steps of 37 degrees give neighbouring slides clearly different hues, wrapping at 360: index
    // 10 gets hue 10.
    image.fill(QColor::fromHsv((index * 37) % 360, 60, 235));
    QPainter painter(&image);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(40);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, u"Slide %1"_s.arg(index));
    // The painter has to let go of the image before it is saved.
    painter.end();
    image.save(path, "JPG", 80);
}

}  // namespace

SessionMeta write(SessionStore& store, Counts* counts, bool proofread)
{
    SessionMeta meta = store.create(RecordingKind::online, u"en-US"_s,
                                    QDateTime(QDate(2025, 3, 14), QTime(9, 0), QTimeZone::utc()));
    meta.title = u"Machine learning, week 3"_s;
    meta.titleIsAutomatic = false;
    meta.state = SessionMeta::State::ready;
    meta.duration = length;
    meta.pauses = std::vector<PausePoint>{{3600, 90}, {5000.4, 20}};
    store.save(meta);

    std::vector<TranscriptSegment> segments;
    std::vector<SpeakerTurn> turns;
    double t = 2;
    int n = 0;
    std::optional<double> interjected;
    for (int block = 0; t < length - 30; ++block) {
        // The first block start at or past 2400 s is 2 + 130 × 18.5 = 2407, so the interjection
        // begins there. The block of this same round then follows at 2413, four seconds after the
        // interjection ends.
        if (t >= 2400 && !interjected) {
            interjected = t;
            segments.push_back({t, t + 2, interjection});
            turns.push_back({t, t + 2, u"C"_s});
            t += 6;
        }
        const double blockStart = t;
        // n runs on across blocks, so paragraphs start at different sentences: block 0 takes 0, 1,
        // 2 and block 3 takes 9, 0, 1.
        for (int k = 0; k < 3; ++k, ++n) {
            segments.push_back({t, t + 4.6, pool()[n % sentences]});
            t += 5;
        }
        // t is already 5 s past the last segment's start, so t - 0.4 is that segment's end.
        // Speaker B gets blocks 7, 27, 47 and so on.
        turns.push_back({blockStart, t - 0.4, block % 20 == 7 ? u"B"_s : u"A"_s});
        t += 3.5;
    }
    store.saveTranscript(segments, meta.id);

    const std::vector<TranscriptParagraph> raw = Transcript::paragraphs(segments);
    if (proofread) {
        CleanupState cleaned;
        cleaned.terms = {u"neural"_s};
        // Copied by value, so raw keeps the recogniser's text while the copy is corrected; times
        // and paragraph count stay the same in both.
        for (TranscriptParagraph p : raw) {
            p.text.replace(u"new ral"_s, u"neural"_s);
            cleaned.paragraphs.push_back(p);
        }
        store.saveCleaned(cleaned, meta.id);
    }

    SpeakerFile speakers(turns);
    speakers.names.insert(u"A"_s, u"Lee"_s);
    store.saveSpeakers(speakers, meta.id);

    store.saveMarks({{100, u"main idea"_s, MarkKind::key},
                     {300, QString(), MarkKind::question},
                     {1800, u"a line to quote"_s, MarkKind::quote},
                     {5400, u"regularisation"_s, MarkKind::lookup},
                     {7000, QString(), std::nullopt}},
                    meta.id);

    std::vector<Slide> slides;
    // QImage::save creates no folders, so this one must exist before the first picture is written.
    QDir().mkpath(store.slidesFolder(meta.id));
    for (int i = 0; i <= 12; ++i) {
        // Slides 1 to 12 stand at 30, 630 … 6630 s. The thirteenth is at 7195 s, after the last
        // segment's end at 7182.1 s.
        const double time = i < 12 ? i * 600.0 + 30 : length - 5;
        const QString file = slideName(i + 1, time);
        writeSlideImage(store.slideImageURL(file, meta.id), i + 1);
        slides.push_back({time, file, u"Slide %1"_s.arg(i + 1)});
    }
    store.saveSlides(slides, meta.id);

    if (counts) {
        counts->paragraphs = int(raw.size());
        counts->interjection = interjected.value_or(0);
        counts->neural = 0;
        counts->gradient = 0;
        for (const TranscriptSegment& s : segments) {
            // Counted in the raw segments: one replacement per "new ral" makes this the number of
            // "neural" in the proofread text too.
            counts->neural += s.text.count(u"new ral"_s);
            counts->gradient += s.text.count(u"gradient"_s);
        }
    }
    return meta;
}

QString audio()
{
    static QTemporaryDir folder;
    // An empty result is kept as well, so a failed attempt is not repeated. The folder is a static
    // declared earlier and so outlives this path, and is removed when the program ends.
    static const QString made = []() -> QString {
        const QString ffmpeg = QStandardPaths::findExecutable(u"ffmpeg"_s);
        if (ffmpeg.isEmpty() || !folder.isValid())
            return {};
        const QString path = folder.filePath(u"audio.m4a"_s);
        if (!MadeMedia::make({u"-f"_s, u"lavfi"_s, u"-i"_s, u"anullsrc=r=16000:cl=mono"_s, u"-t"_s,
                              QString::number(length), u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"16k"_s},
                             path))
            return {};
        return path;
    }();
    return made;
}

}  // namespace TwoHour
