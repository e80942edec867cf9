#include "library/Subtitles.h"

#include "base/TextLines.h"
#include "library/TranscriptSegment.h"

#include <QChar>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace Subtitles {

namespace {

using Characters = QStringList;  // one user-perceived character each

Characters characters(const QString& text)
{
    Characters out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    for (qsizetype to = finder.toNextBoundary(); to != -1; to = finder.toNextBoundary()) {
        if (to > from)
            out.append(text.mid(from, to - from));
        from = to;
    }
    return out;
}

bool isBreak(const QString& c)
{
    static const QString breaks = u"。！？!?；;，,、：:"_s;
    return c.size() == 1 && breaks.contains(c[0]);
}

bool isTrimmed(char32_t c)
{
    static const QString marks = u"，,。、；;：:"_s;
    return Transcript::isWhiteSpace(c) || (c <= 0xFFFF && marks.contains(QChar(char16_t(c))));
}

bool isAsciiWordCharacter(const QString& c)
{
    if (c.size() != 1)
        return false;
    const char16_t u = c[0].unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isCJK(char32_t c)
{
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF)
           || (c >= 0xF900 && c <= 0xFAFF);
}

QString trimmed(const QString& line)
{
    const QList<uint> scalars = line.toUcs4();
    qsizetype begin = 0;
    qsizetype end = scalars.size();
    while (begin < end && isTrimmed(char32_t(scalars[begin])))
        ++begin;
    while (end > begin && isTrimmed(char32_t(scalars[end - 1])))
        --end;
    const QList<uint> kept = scalars.mid(begin, end - begin);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
}

// How many characters of a piece longer than n go on this line.
qsizetype headLength(const Characters& piece, qsizetype n)
{
    for (qsizetype i = n - 1; i >= 1; --i)
        if (piece[i] == u" "_s)
            return i + 1;
    if (n > 1 && isAsciiWordCharacter(piece[n - 1]) && isAsciiWordCharacter(piece[n])) {
        // Do not split a word: keep it whole for the next line.
        for (qsizetype i = n - 2; i >= 0; --i)
            if (!isAsciiWordCharacter(piece[i]))
                return i + 1;
    }
    return n;
}

// A cue's text as a file carries it. An empty line ends a cue in both formats,
// so line breaks inside a text never leave one behind.
QString written(const QString& text)
{
    QStringList rows;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i]))
            continue;
        const QString row = text.mid(from, i - from);
        if (!Transcript::trimmedWhiteSpace(row).isEmpty())
            rows.append(row);
        from = i + 1;
    }
    return rows.join(u'\n');
}

// Keeps readers from taking text for markup: U+2060 WORD JOINER, which shows
// nothing, goes after a "{" that opens "{\" (an override many players read in
// both formats).
QString withoutOverrides(QString text)
{
    return text.replace(u"{\\"_s, u"{\u2060\\"_s);
}

// SRT has no escapes. Readers take "<" before a letter (after spaces or "/")
// for a tag, and a row with "-->" for a timing line: a word joiner after the
// "<" and inside the arrow keeps them text.
QString escapedForSrt(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == u'<') {
            qsizetype j = i + 1;
            while (j < text.size() && (text[j] == u' ' || text[j] == u'\t'))
                ++j;
            if (j < text.size() && text[j] == u'/')
                ++j;
            if (j < text.size() && text[j].isLetter())
                out += QChar(0x2060);
        } else if (text[i] == u'-' && text.mid(i, 3) == u"-->"_s) {
            out += u'-';
            out += QChar(0x2060);
            ++i;
        }
    }
    return withoutOverrides(out);
}

// In WebVTT "<" opens a tag and "&" a character reference; "-->" may not stand in a cue's text.
QString escapedForVtt(QString text)
{
    return withoutOverrides(text.replace(u'&', u"&amp;"_s).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s));
}

template <class Block>
QStringList blocks(const std::vector<SubtitleCue>& cues, double offset, Block block)
{
    QStringList out;
    int number = 0;
    for (const SubtitleCue& c : cues) {
        if (!(c.end - offset > 0))
            continue;
        const QString text = written(c.text);
        if (text.isEmpty())
            continue;
        out.append(block(++number, std::max(c.start - offset, 0.0), c.end - offset, text));
    }
    return out;
}

}  // namespace

bool isSpaced(const QString& text)
{
    bool hasSpace = false;
    qsizetype cjk = 0;
    qsizetype letters = 0;
    for (const char32_t c : text.toUcs4()) {
        hasSpace = hasSpace || c == U' ';
        if (isCJK(c))
            ++cjk;
        else if (QChar::isLetter(c))
            ++letters;
    }
    return hasSpace && letters > 2 * cjk;
}

QStringList lines(const QString& text, std::optional<int> maxLength)
{
    const qsizetype n = std::max(1, maxLength.value_or(isSpaced(text) ? spacedLineLength : unspacedLineLength));

    std::vector<Characters> pieces(1);
    for (const QString& c : characters(text)) {
        pieces.back().append(c);
        if (isBreak(c))
            pieces.emplace_back();
    }
    if (pieces.back().isEmpty())
        pieces.pop_back();

    QStringList emitted;
    Characters current;
    for (Characters& piece : pieces) {
        if (current.size() + piece.size() <= n) {
            current.append(piece);
            continue;
        }
        if (!current.isEmpty())
            emitted.append(current.join(QString()));
        while (piece.size() > n) {
            const qsizetype head = headLength(piece, n);
            emitted.append(piece.first(head).join(QString()));
            piece = piece.sliced(head);
        }
        current = std::move(piece);
    }
    if (!current.isEmpty())
        emitted.append(current.join(QString()));

    QStringList out;
    for (const QString& line : emitted) {
        const QString t = trimmed(line);
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

std::vector<std::vector<SubtitleCue>> cueGroups(const std::vector<TranscriptParagraph>& paragraphs)
{
    std::vector<QStringList> lineLists;
    lineLists.reserve(paragraphs.size());
    for (const TranscriptParagraph& p : paragraphs)
        lineLists.push_back(lines(p.text));

    std::vector<std::vector<SubtitleCue>> out(paragraphs.size());
    std::optional<double> previousEnd;
    for (size_t k = 0; k < paragraphs.size(); ++k) {
        const TranscriptParagraph& p = paragraphs[k];
        const QStringList& ls = lineLists[k];
        if (ls.isEmpty())
            continue;
        std::vector<qsizetype> counts;
        qsizetype total = 0;
        for (const QString& line : ls) {
            counts.push_back(characters(line).size());
            total += counts.back();
        }
        const double natural = p.end - p.start;
        double span = natural;
        const double count = double(ls.size());
        if (!(span > count))
            span = count;  // at least a second a line …
        for (size_t next = k + 1; next < paragraphs.size(); ++next) {
            if (lineLists[next].isEmpty())
                continue;
            // … as far as the next paragraph's start, and never less than the paragraph's own time.
            const double room = paragraphs[next].start - p.start;
            if (span > room)
                span = std::max(natural, room);
            break;
        }
        // Paragraphs that overlap start where the one before ends.
        const double from = previousEnd ? std::max(p.start, *previousEnd) : p.start;
        span = std::max(p.start + span, from) - from;
        if (!std::isfinite(span))
            span = 0;
        double t = from;
        for (qsizetype i = 0; i < ls.size(); ++i) {
            const double start = t;
            t += span * double(counts[size_t(i)]) / double(total);
            out[k].push_back({start, t, ls[i]});
        }
        previousEnd = t;
    }
    return out;
}

std::vector<SubtitleCue> cues(const std::vector<TranscriptParagraph>& paragraphs)
{
    std::vector<SubtitleCue> out;
    for (std::vector<SubtitleCue>& group : cueGroups(paragraphs))
        out.insert(out.end(), std::make_move_iterator(group.begin()), std::make_move_iterator(group.end()));
    return out;
}

QString stamp(double seconds, const QString& separator)
{
    // Only finite, non-negative recording times have a stamp; anything else shows as zero.
    const double scaled = seconds * 1000;
    qint64 ms = 0;
    if (std::isfinite(scaled) && scaled > 0)
        ms = scaled >= 9.0e18 ? qint64(9'000'000'000'000'000'000) : qint64(std::llround(scaled));
    return QString::asprintf("%02lld:%02lld:%02lld", ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60) + separator
           + QString::asprintf("%03lld", ms % 1000);
}

QString srtFromCues(const std::vector<SubtitleCue>& cues, double offset)
{
    return blocks(cues, offset,
                  [](int number, double start, double end, const QString& text) {
                      return QString::number(number) + u'\n' + stamp(start, u","_s) + u" --> "_s + stamp(end, u","_s)
                             + u'\n' + escapedForSrt(text) + u'\n';
                  })
        .join(u'\n');
}

QString vttFromCues(const std::vector<SubtitleCue>& cues, double offset)
{
    QStringList parts{u"WEBVTT\n"_s};
    parts.append(blocks(cues, offset, [](int, double start, double end, const QString& text) {
        return stamp(start, u"."_s) + u" --> "_s + stamp(end, u"."_s) + u'\n' + escapedForVtt(text) + u'\n';
    }));
    return parts.join(u'\n');
}

QString srt(const std::vector<TranscriptParagraph>& paragraphs, double offset)
{
    return srtFromCues(cues(paragraphs), offset);
}

QString vtt(const std::vector<TranscriptParagraph>& paragraphs, double offset)
{
    return vttFromCues(cues(paragraphs), offset);
}

std::optional<SubtitleCue> cue(double time, const std::vector<SubtitleCue>& cues)
{
    // The last cue that starts at or before the time.
    const auto after = std::upper_bound(cues.begin(), cues.end(), time,
                                        [](double t, const SubtitleCue& c) { return t < c.start; });
    if (after == cues.begin())
        return std::nullopt;
    const SubtitleCue& shown = *std::prev(after);
    if (time < shown.end)
        return shown;
    return std::nullopt;
}

}  // namespace Subtitles
