/*
 * Supplies the speech tests with spoken samples, a way to feed them and a score for what comes
 * back. transcribeLive drives a transcriber whose callbacks fill a Deliveries, and wordErrorRate
 * compares the collected final text with the reference. Attach before feeding, since results
 * delivered earlier are not recorded.
 */
#include "speech/SpeechFixtures.h"

#include "platform/media/AudioFileReader.h"
#include "platform/speech/PocketSphinxModels.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString librivoxFolder = u"/usr/share/pocketsphinx/test/data/librivox"_s;

QStringList words(const QString& text)
{
    // Apostrophes count as letters, so "don't" stays one word; case and punctuation never count as
    // errors.
    static const QRegularExpression notWord(u"[^\\p{L}\\p{N}']+"_s);
    return text.toLower().split(notWord, Qt::SkipEmptyParts);
}

}  // namespace

// Empty when the list cannot be opened, so callers must check before indexing.
std::vector<Utterance> librivox()
{
    std::vector<Utterance> out;
    QFile list(librivoxFolder + u"/transcription"_s);
    if (!list.open(QIODevice::ReadOnly))
        return out;
    static const QRegularExpression line(u"^<s> (.*) </s> \\((.*)\\)$"_s);
    for (const QByteArray& raw : list.readAll().split('\n')) {
        const auto m = line.match(QString::fromUtf8(raw).trimmed());
        if (!m.hasMatch())
            continue;
        out.push_back({m.captured(1), AudioFileReader(librivoxFolder + u'/' + m.captured(2) + u".wav"_s).readAll()});
    }
    return out;
}

bool usEnglishModelInstalled()
{
    const PocketSphinxModel* model = PocketSphinxModels::forLocale(u"en-US"_s);
    return model && model->isInstalled(PocketSphinxModels::systemRoot());
}

// Word edit distance divided by the reference's length: "a b c" heard as "a c" gives 1/3. Many
// extra words can push it above 1.
double wordErrorRate(const QString& reference, const QString& hypothesis)
{
    const QStringList r = words(reference);
    const QStringList h = words(hypothesis);
    // Avoids dividing by zero.
    if (r.isEmpty())
        return h.isEmpty() ? 0 : 1;
    std::vector<qsizetype> row(size_t(h.size()) + 1);
    for (qsizetype j = 0; j <= h.size(); ++j)
        row[size_t(j)] = j;
    for (qsizetype i = 1; i <= r.size(); ++i) {
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= h.size(); ++j) {
            // One row serves the whole table, so the old value is saved before it is overwritten;
            // it is the next column's diagonal.
            const qsizetype above = row[size_t(j)];
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (r[i - 1] == h[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return double(row.back()) / double(r.size());
}

std::vector<qint16> silence(double seconds) { return std::vector<qint16>(size_t(seconds * 16000), 0); }

// The callbacks hold this object's address, so it must outlive any delivery.
void Deliveries::attach(LiveTranscriber& transcriber)
{
    transcriber.onVolatile = [this](const QString& text) {
        std::lock_guard guard(lock);
        events.push_back({false, text, {}});
    };
    transcriber.onFinal = [this](const TranscriptSegment& segment) {
        std::lock_guard guard(lock);
        events.push_back({true, segment.text, segment});
    };
}

std::vector<Deliveries::Event> Deliveries::snapshot()
{
    // Copies under the lock, so callers can walk the events while more arrive.
    std::lock_guard guard(lock);
    return events;
}

std::vector<TranscriptSegment> Deliveries::finals()
{
    std::vector<TranscriptSegment> out;
    for (const Event& e : snapshot())
        if (e.final)
            out.push_back(e.segment);
    return out;
}

QString Deliveries::finalText()
{
    QStringList texts;
    for (const TranscriptSegment& s : finals())
        texts << s.text;
    return texts.join(u' ');
}

// Samples are held by reference across suspensions and must live until the task ends.
QCoro::Task<> transcribeLive(LiveTranscriber& transcriber, const std::vector<qint16>& samples)
{
    co_await transcriber.start();
    // A tenth of a second at 16000 samples a second; the last piece may be shorter.
    constexpr size_t chunk = 1600;
    for (size_t at = 0; at < samples.size(); at += chunk)
        transcriber.feed(samples.data() + at, qsizetype(std::min(chunk, samples.size() - at)));
    co_await transcriber.finish();
}
