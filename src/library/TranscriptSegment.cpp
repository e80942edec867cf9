#include "library/TranscriptSegment.h"

#include "base/Graphemes.h"
#include "base/Json.h"
#include "base/JsonReader.h"

#include <QChar>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Transcript {

bool isWhiteSpace(char32_t c) { return c == U'\t' || QChar::category(c) == QChar::Separator_Space; }

bool isWhiteSpaceOrLineBreak(char32_t c)
{
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85)
        return true;
    const QChar::Category cat = QChar::category(c);
    return cat == QChar::Separator_Space || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph;
}

bool isPunctuation(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

bool hasSubstance(const QString& text)
{
    for (const char32_t c : text.toUcs4())
        if (!isPunctuation(c) && !isWhiteSpace(c))
            return true;
    return false;
}

namespace {

template <class Predicate>
QString trimmed(const QString& text, Predicate isSpace)
{
    const QList<uint> scalars = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = scalars.size();
    while (begin < end && isSpace(char32_t(scalars[begin])))
        ++begin;
    while (end > begin && isSpace(char32_t(scalars[end - 1])))
        --end;
    if (begin == 0 && end == scalars.size())
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()) + begin, end - begin);
}

char32_t lastScalar(const QString& text)
{
    const QList<uint> scalars = text.toUcs4();
    return scalars.isEmpty() ? 0 : char32_t(scalars.last());
}

bool isSentenceEnd(char32_t c) { return c == U'。' || c == U'！' || c == U'？' || c == U'!' || c == U'?' || c == U'…'; }

bool isSoftBreak(char32_t c) { return c == U'，' || c == U',' || c == U'；' || c == U';' || c == U'、'; }

}  // namespace

QString trimmedWhiteSpace(const QString& text) { return trimmed(text, isWhiteSpace); }

QString trimmedWhiteSpaceAndLineBreaks(const QString& text) { return trimmed(text, isWhiteSpaceOrLineBreak); }

std::vector<Piece> rescaled(const std::vector<Piece>& pieces, double origin, double scale, double rangeEnd)
{
    if (scale == 1)
        return pieces;
    std::optional<double> lastEnd;
    for (const Piece& p : pieces)
        if (p.end && (!lastEnd || *p.end > *lastEnd))
            lastEnd = p.end;
    if (!lastEnd || origin + scale * (*lastEnd - origin) > rangeEnd + 0.5)
        return pieces;
    std::vector<Piece> out = pieces;
    for (Piece& p : out) {
        if (p.start)
            p.start = origin + scale * (*p.start - origin);
        if (p.end)
            p.end = origin + scale * (*p.end - origin);
    }
    return out;
}

std::vector<TranscriptSegment> segments(const std::vector<Piece>& pieces, int maxChars,
                                        std::optional<double> pauseGap, double rangeStart, double rangeEnd,
                                        double maxSpan)
{
    std::vector<TranscriptSegment> out;
    QString buffer;
    std::optional<double> segmentStart;
    std::optional<double> lastEnd;

    const auto flush = [&] {
        const QString text = trimmedWhiteSpaceAndLineBreaks(buffer);
        if (!text.isEmpty()) {
            if (hasSubstance(text)) {
                const double start = segmentStart ? *segmentStart : (out.empty() ? rangeStart : out.back().end);
                out.push_back({start, lastEnd ? std::max(start, *lastEnd) : start, text});
            } else if (!out.empty()) {
                out.back().text += text;  // a lone "。" belongs to the sentence before it
            }
        }
        buffer.clear();
        segmentStart.reset();
        lastEnd.reset();
    };

    for (const Piece& piece : pieces) {
        bool flushed = false;
        if (segmentStart && piece.start && !buffer.isEmpty() && *piece.start - *segmentStart >= maxSpan) {
            flush();
            flushed = true;
        } else if (pauseGap && lastEnd && piece.start && *piece.start - *lastEnd >= *pauseGap
                   && Graphemes::count(buffer) >= 20) {
            flush();
            flushed = true;
        }
        const QString trimmedText = trimmedWhiteSpace(piece.text);
        if (flushed || (!segmentStart && piece.start))
            segmentStart = trimmedText.isEmpty() ? std::nullopt : piece.start;

        buffer += piece.text;
        if (piece.end)
            lastEnd = piece.end;

        if (trimmedText.isEmpty())
            continue;
        const char32_t last = lastScalar(trimmedText);
        if (isSentenceEnd(last) || (pauseGap && trimmedText == u"."_s)
            || (isSoftBreak(last) && Graphemes::count(buffer) >= maxChars))
            flush();
    }
    flush();

    if (out.size() == 1) {
        out.front().start = std::min(out.front().start, rangeStart);
        out.front().end = std::max(out.front().end, rangeEnd);
    }
    return out;
}

}  // namespace Transcript

QByteArray TranscriptSegment::jsonLine() const
{
    const Json::Object o{{u"start"_s, start}, {u"end"_s, end}, {u"text"_s, text}};
    try {
        return Json::write(o) + '\n';
    } catch (const Json::EncodingError&) {
        return "\n";
    }
}

std::vector<TranscriptSegment> TranscriptSegment::lines(const QByteArray& bytes)
{
    std::vector<TranscriptSegment> out;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonDocument doc = Json::document(line);
        if (!doc.isObject())
            continue;
        try {
            const Json::Reader r(doc.object());
            out.push_back({r.number(u"start"_s), r.number(u"end"_s), r.string(u"text"_s)});
        } catch (const Json::DecodeError&) {
        }
    }
    return out;
}
