/*
 * Chooses the recogniser options for a language and turns a recogniser's result into transcript
 * segments. The kind set by make() also decides whether times are rescaled and whether pauses
 * split the text, so the same kind has to be passed on to timeScale() and segments().
 */
#include "speech/Recognizer.h"

#include "speech/SpeechLanguages.h"

using namespace Qt::StringLiterals;

namespace Recognizer {

namespace {

constexpr int clauseChars = 60;
constexpr double dictationPause = 0.8;

}  // namespace

RecognizerOptions make(const QString& locale, bool live)
{
    RecognizerOptions options;
    options.locale = QString(locale).replace(u'_', u'-');
    if (SpeechLanguages::isDictation(locale)) {
        options.kind = RecognizerKind::dictation;
        options.punctuation = true;
        options.volatileResults = live;
    } else {
        options.kind = RecognizerKind::transcriber;
        options.volatileResults = live;
        options.fastResults = live;
    }
    return options;
}

double timeScale(RecognizerKind kind, const QStringList& selectedLocales)
{
    if (kind != RecognizerKind::dictation)
        return 1.0;
    // One Hindi locale among the selected ones is enough: "hi_IN" becomes "hi-IN", whose first
    // part is "hi".
    for (const QString& locale : selectedLocales)
        if (QString(locale).replace(u'_', u'-').section(u'-', 0, 0) == u"hi"_s)
            return 2.0;
    return 1.0;
}

std::vector<TranscriptSegment> segments(const SpeechResult& result, RecognizerKind kind, double scale, double offset)
{
    const double start = result.start + offset;
    const double end = result.start + result.duration + offset;
    std::vector<Transcript::Piece> pieces;
    pieces.reserve(result.runs.size());
    for (const SpeechRun& run : result.runs) {
        Transcript::Piece piece{run.text, std::nullopt, std::nullopt};
        // A run that has only one of its two times is passed on with neither.
        if (run.start && run.end) {
            piece.start = *run.start + offset;
            piece.end = *run.end + offset;
        }
        pieces.push_back(std::move(piece));
    }
    // Rescaling comes after the offset was added, so pieces, start and end are all on the
    // recording's time line.
    if (scale != 1.0)
        pieces = Transcript::rescaled(pieces, start, scale, end);
    const std::optional<double> pause =
        kind == RecognizerKind::dictation ? std::optional(dictationPause) : std::nullopt;
    return Transcript::segments(pieces, clauseChars, pause, start, end);
}

}  // namespace Recognizer
