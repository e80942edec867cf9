// Proofreading: reading the model's replies and merging an answer into the record.

#include "summary/Cleanup.h"

#include "base/Graphemes.h"
#include "library/TranscriptTexts.h"
#include "library/TranscriptTime.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <deque>

using namespace Qt::StringLiterals;

namespace Cleanup {

namespace {

// Lines are trimmed after the empty parts are dropped, so an entry in the result can still be
// empty.
QStringList replyLines(const QString& reply)
{
    QStringList out;
    for (const QString& line : reply.split(u'\n', Qt::SkipEmptyParts))
        out.append(trimWhite(line));
    return out;
}

// Each character of `separators` splits on its own and empty pieces are dropped, so "a,,b" split
// at "," gives "a" and "b".
QStringList splitAt(const QString& text, const QString& separators)
{
    QStringList out;
    QString current;
    for (const QChar c : text) {
        if (separators.contains(c)) {
            if (!current.isEmpty())
                out.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

QString trimChars(const QString& text, const QString& chars)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && chars.contains(text[from]))
        ++from;
    while (to > from && chars.contains(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// A plausible correction is neither much shorter nor much longer than the raw text.
bool plausible(const QString& candidate, const QString& raw)
{
    const qsizetype length = Graphemes::count(candidate);
    const qsizetype rawLength = Graphemes::count(raw);
    // An empty raw text counts as length 1, which avoids a division by zero.
    const double ratio = double(length) / double(std::max<qsizetype>(rawLength, 1));
    if (ratio <= 0.5)
        return false;
    if (ratio < 1.8)
        return true;
    // Short texts may outgrow the ratio: 10 to 39 characters passes (29 more), while 100 to 180
    // fails (80 more).
    return length - rawLength <= 29;
}

}  // namespace

// Returns exactly one paragraph per block entry, in block order, keeping the raw text wherever no
// usable line came back. Reply lines are grouped by stamp first, so their order matters only among
// lines that share a stamp. With several term lines the last one wins.
Reply parseReply(const QString& reply, const std::vector<TranscriptParagraph>& block)
{
    Reply out;
    QHash<QString, std::deque<QString>> byStamp;
    for (const QString& line : replyLines(reply)) {
        if (line.startsWith(u"术语："_s) || line.startsWith(u"术语:"_s)) {
            out.terms = terms(line);
            continue;
        }
        if (Graphemes::count(line) < shortestLine)
            continue;
        // The size test guards line[9]. In "[00:01:05] text" the stamp is characters 1 to 8, the
        // closing bracket is at 9 and the text starts after it.
        if (line.startsWith(u'[') && line.size() > 9 && line[9] == u']')
            byStamp[line.mid(1, 8)].push_back(trimWhite(line.mid(10)));
    }
    for (const TranscriptParagraph& p : block) {
        TranscriptParagraph result = p;
        auto& queue = byStamp[Transcript::stamp(p.start)];
        if (!queue.empty()) {
            // The line leaves the queue even if it is then rejected, so the next paragraph with
            // the same stamp gets the next line.
            const QString candidate = queue.front();
            queue.pop_front();
            if (!candidate.isEmpty() && plausible(candidate, p.text))
                result.text = candidate;
        }
        out.paragraphs.push_back(result);
    }
    return out;
}

// The shared index works because parseReply returns one paragraph for each block entry.
BlockReply readBlockReply(const QString& reply, const std::vector<TranscriptParagraph>& block)
{
    const Reply parsed = parseReply(reply, block);
    BlockReply out;
    out.terms = parsed.terms;
    for (size_t i = 0; i < block.size(); ++i) {
        const TranscriptParagraph& raw = block[i];
        const TranscriptParagraph& p = parsed.paragraphs[i];
        // parseReply also hands back the raw text when it found no usable line, so equal text
        // alone proves nothing. An unchanged paragraph counts as answered only if its raw stamped
        // line stands word for word in the reply.
        if (p.text != raw.text || reply.contains(Transcript::stampedLine(raw)))
            out.answered.push_back(p);
        else
            out.missing.push_back(raw);
    }
    return out;
}

QStringList terms(const QString& line)
{
    QString rest = trimWhite(line);
    const qsizetype wide = rest.indexOf(u'：');
    const qsizetype narrow = rest.indexOf(u':');
    // The earlier colon of either width ends the label. With just one kind present the larger
    // index is the one found, and -1 leaves the line uncut.
    qsizetype colon = -1;
    if (wide >= 0 && narrow >= 0)
        colon = std::min(wide, narrow);
    else
        colon = std::max(wide, narrow);
    if (colon >= 0)
        rest = rest.mid(colon + 1);
    QStringList pieces;
    for (const QString& piece : splitAt(rest, u"、，,;；"_s)) {
        // Only pieces with CJK text are split further at blanks and slashes, so "machine learning"
        // stays one term.
        if (hasCJK(piece))
            pieces.append(splitAt(piece, u" /"_s));
        else
            pieces.append(piece);
    }
    QStringList out;
    for (const QString& piece : std::as_const(pieces)) {
        // Trimming comes before the test, so "无。" is dropped just like a bare "无".
        const QString t = trimChars(piece, u" 。.\"“”'《》"_s);
        if (!t.isEmpty() && t != u"无"_s && Graphemes::count(t) <= longestTerm)
            out.append(t);
    }
    return out;
}

// Returns the first term line with its label still on; terms() cuts a label off at the colon.
std::optional<QString> termLine(const QString& reply)
{
    for (const QString& line : replyLines(reply))
        if (line.startsWith(u"术语："_s) || line.startsWith(u"术语:"_s) || line.startsWith(u"Terms:"_s, Qt::CaseInsensitive) ||
            line.startsWith(u"Terms："_s, Qt::CaseInsensitive))
            return line;
    return std::nullopt;
}

// The last name line wins, and entries that nameEntry refuses are skipped.
QStringList names(const QString& reply)
{
    std::optional<QString> last;
    for (const QString& line : replyLines(reply))
        if (line.startsWith(u"人名："_s) || line.startsWith(u"人名:"_s))
            last = line;
    if (!last)
        return {};
    QStringList out;
    // The label is two characters and one colon of either width, hence 3.
    for (const QString& piece : splitAt(last->mid(3), u"；;"_s))
        if (const auto entry = nameEntry(piece))
            out.append(*entry);
    return out;
}

// Brings an entry into the one form mergeNames can split: the correct name, "←", then the misheard
// forms joined by "、". Without exactly two sides, or with no misheard form left, there is no
// entry.
std::optional<QString> nameEntry(const QString& raw)
{
    const QStringList pieces = splitAt(raw, u"←<"_s);
    if (pieces.size() != 2)
        return std::nullopt;
    const QString correct = trimWhite(pieces[0]);
    if (correct.isEmpty() || correct == u"无"_s || Graphemes::count(correct) > longestName)
        return std::nullopt;
    QStringList misheard;
    for (const QString& piece : splitAt(pieces[1], u"、，,"_s)) {
        const QString m = trimWhite(piece);
        if (!m.isEmpty() && m != correct && Graphemes::count(m) <= longestName)
            misheard.append(m);
    }
    if (misheard.isEmpty())
        return std::nullopt;
    return correct + u"←"_s + misheard.join(u"、"_s);
}

// Joins the misheard forms of entries that share a correct name, without duplicates. Existing
// entries come first, so they keep their places when the list reaches maxNames and later names are
// cut.
QStringList mergeNames(const QStringList& existing, const QStringList& added)
{
    QStringList order;
    QHash<QString, QStringList> misheard;
    for (const QString& entry : existing + added) {
        const QStringList parts = entry.split(u"←"_s);
        if (parts.size() != 2)
            continue;
        if (!misheard.contains(parts[0]))
            order.append(parts[0]);
        QStringList& list = misheard[parts[0]];
        for (const QString& m : parts[1].split(u"、"_s, Qt::SkipEmptyParts))
            if (!list.contains(m))
                list.append(m);
    }
    QStringList out;
    for (const QString& correct : std::as_const(order)) {
        if (out.size() == maxNames)
            break;
        if (const QStringList& list = misheard[correct]; !list.isEmpty())
            out.append(correct + u"←"_s + list.join(u"、"_s));
    }
    return out;
}

// Applies one block's answers to the state. Calling it again for the same paragraphs replaces the
// earlier result instead of adding to it.
void merge(const std::vector<TranscriptParagraph>& answered, const QStringList& terms, CleanupState& state,
           const std::vector<TranscriptParagraph>& block)
{
    QHash<QString, QString> raw;
    for (const TranscriptParagraph& p : block) {
        const QString k = key(p.start, p.end);
        if (!raw.contains(k))
            raw.insert(k, p.text);
    }
    QSet<QString> answeredKeys;
    QSet<double> answeredStarts;
    QStringList unchangedKeys;
    for (const TranscriptParagraph& p : answered) {
        const QString k = key(p.start, p.end);
        answeredKeys.insert(k);
        answeredStarts.insert(p.start);
        // value() gives an empty string for an unknown key, so contains() is needed to keep an
        // empty answer from matching a paragraph outside the block.
        if (raw.value(k) == p.text && raw.contains(k) && !unchangedKeys.contains(k))
            unchangedKeys.append(k);
    }
    // Old keys go first, so a paragraph that was unchanged before and is corrected now loses its
    // entry.
    state.unchanged.removeIf([&](const QString& k) { return answeredKeys.contains(k); });
    state.unchanged.append(unchangedKeys);
    // Stored paragraphs are replaced by start time alone, whatever their end.
    std::erase_if(state.paragraphs, [&](const TranscriptParagraph& p) { return answeredStarts.contains(p.start); });
    state.paragraphs.insert(state.paragraphs.end(), answered.begin(), answered.end());
    std::stable_sort(state.paragraphs.begin(), state.paragraphs.end(),
                     [](const TranscriptParagraph& a, const TranscriptParagraph& b) { return a.start < b.start; });
    state.terms = mergeTerms(state.terms, terms);
}

}  // namespace Cleanup
