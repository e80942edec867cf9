#include "library/Replace.h"

#include "base/Graphemes.h"
#include "library/FoldedText.h"
#include "library/TranscriptSegment.h"

#include <QSet>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace Replace {

namespace {

constexpr auto kept = FoldedText::Accents::kept;

// The occurrences of the variants in the original text, by original offset: each variant in
// turn (longest first) takes its occurrences that no earlier variant holds. Nothing that a
// replacement would insert is ever searched.
std::map<qsizetype, qsizetype> occurrences(const QStringList& variants, const QString& text)
{
    std::map<qsizetype, qsizetype> taken;  // folded start → folded end
    std::map<qsizetype, qsizetype> out;    // original offset → original length
    if (variants.isEmpty() || text.isEmpty())
        return out;
    const FoldedText folded(text, kept);
    const auto isFree = [&taken](qsizetype start, qsizetype end) {
        auto after = taken.lower_bound(end);  // first taken range starting at or past our end
        if (after == taken.begin())
            return true;
        return std::prev(after)->second <= start;
    };
    for (const QString& variant : variants) {
        const QString needle = FoldedText::fold(variant, kept);
        for (auto m = folded.find(needle); m;) {
            const qsizetype end = m->start + m->length;
            if (isFree(m->start, end)) {
                taken.emplace(m->start, end);
                out.emplace(m->original.offset, m->original.length);
                m = folded.find(needle, end);
            } else {
                m = folded.find(needle, m->start + 1);
            }
        }
    }
    return out;
}

}  // namespace

QStringList variants(const QString& find)
{
    static const QString separators = u"、,，;；\n"_s;
    QStringList pieces;
    QString piece;
    const auto take = [&] {
        const QString trimmed = Transcript::trimmedWhiteSpace(piece);
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
        piece.clear();
    };
    for (const QChar c : find) {
        if (separators.contains(c))
            take();
        else
            piece += c;
    }
    take();
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const QString& a, const QString& b) { return Graphemes::count(a) > Graphemes::count(b); });
    return pieces;
}

QString casedLike(const QString& replacement, const QString& matched)
{
    if (replacement != replacement.toLower() || matched == matched.toLower())
        return replacement;
    const auto letters = std::count_if(matched.begin(), matched.end(), [](QChar c) { return c.isLetter(); });
    if (letters >= 2 && matched == matched.toUpper())
        return replacement.toUpper();
    const auto first = std::find_if(matched.begin(), matched.end(), [](QChar c) { return c.isLetter(); });
    if (first == matched.end() || !first->isUpper())
        return replacement;
    QString out = replacement;
    const auto own = std::find_if(out.begin(), out.end(), [](QChar c) { return c.isLetter(); });
    if (own != out.end())
        *own = own->toUpper();
    return out;
}

QString apply(const QString& find, const QString& replacement, const QString& text)
{
    const auto found = occurrences(variants(find), text);
    if (found.empty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    for (const auto& [offset, length] : found) {
        out += QStringView(text).mid(at, offset - at);
        out += casedLike(replacement, text.mid(offset, length));
        at = offset + length;
    }
    out += QStringView(text).mid(at);
    return out;
}

bool contains(const QString& find, const QString& text)
{
    const FoldedText folded(text, kept);
    const QStringList all = variants(find);
    return std::any_of(all.begin(), all.end(),
                       [&](const QString& v) { return folded.find(FoldedText::fold(v, kept)).has_value(); });
}

qsizetype count(const QString& find, const QStringList& texts)
{
    const QStringList all = variants(find);
    qsizetype n = 0;
    for (const QString& text : texts)
        n += qsizetype(occurrences(all, text).size());
    return n;
}

CleanupState applyToCleanup(const QString& find, const QString& replacement, const CleanupState& state,
                            const std::vector<TranscriptParagraph>& paragraphs)
{
    if (variants(find).isEmpty())
        return state;

    QSet<QString> proofreadKeys;
    for (const TranscriptParagraph& p : state.paragraphs)
        proofreadKeys.insert(CleanupState::key(p));

    CleanupState next = state;
    for (TranscriptParagraph& p : next.paragraphs)
        p.text = apply(find, replacement, p.text);
    // A fix in a paragraph proofreading never touched must become a proofread paragraph, or the
    // readable transcript would not show it.
    for (const TranscriptParagraph& p : CleanupState::apply(paragraphs, state)) {
        if (!proofreadKeys.contains(CleanupState::key(p)) && contains(find, p.text))
            next.paragraphs.push_back({p.start, p.end, apply(find, replacement, p.text)});
    }
    std::stable_sort(next.paragraphs.begin(), next.paragraphs.end(),
                     [](const TranscriptParagraph& a, const TranscriptParagraph& b) { return a.start < b.start; });

    QStringList terms;
    terms.reserve(state.terms.size());
    for (const QString& term : state.terms)
        terms.append(apply(find, replacement, term));
    next.terms = CleanupState::mergeTerms({}, terms);
    return next;
}

}  // namespace Replace
