/*
 * Turns transcript paragraphs into a short list of doubtful words, reads the verdicts that come
 * back as JSON, and merges them into a report's corrections and notes. Words from slide paragraphs
 * count as known spellings, so candidates drops them from the list it builds. The reply goes
 * through verdicts, whose result apply uses together with the existing corrections; keeps then
 * decides which corrections survive. Words are matched by their lower-case form throughout, while
 * the spelling as written is kept for output. No state is held between calls.
 */
#include "report/ReportTerms.h"

#include "report/Loose.h"
#include "report/ReportCheck.h"
#include "report/ReportGaps.h"
#include "report/ReportJSON.h"
#include "summary/SlideNotes.h"
#include "base/TextTrim.h"
#include "vocabulary/ReportWords.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

// Matches exactly, so the caller has to lower-case the text first, as verdicts does. An empty
// result lets that caller drop an entry whose verdict is unknown instead of treating it as ok, the
// default kind.
std::optional<ReportTermVerdict::Kind> ReportTermVerdict::kindFromText(const QString& text)
{
    if (text == u"ok"_s)
        return Kind::ok;
    if (text == u"fix"_s)
        return Kind::fix;
    if (text == u"unsure"_s)
        return Kind::unsure;
    return std::nullopt;
}

namespace ReportTerms {

namespace {

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Tells whether two keys could be spellings of one word. The allowed distance grows with the
// shorter length: under 4 characters nothing matches, 4 or 5 allow one edit, 6 or more allow two.
// So "kafka" and "kafca" (length 5, distance 1) are near, and "python" and "pithan" (length 6,
// distance 2) are too. The length test comes first because a length gap above 2 already means more
// than two edits.
bool near(const QString& a, const QString& b)
{
    const qsizetype la = a.size();  // keys are lower-case ASCII-ish tokens: units are characters
    const qsizetype lb = b.size();
    const qsizetype shorter = std::min(la, lb);
    if (shorter < 4 || std::abs(la - lb) > 2)
        return false;
    const int d = ReportWords::editDistance(a, b);
    return shorter <= 5 ? d <= 1 : d <= 2;
}

// Trims the characters "。", "．", "." and blank at both ends.
QString trimStops(const QString& s)
{
    auto stop = [](QChar c) { return c == u'。' || c == u'．' || c == u'.' || c == u' '; };
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && stop(s[b]))
        ++b;
    while (e > b && stop(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

}  // namespace

QStringList slideWords(const std::vector<TranscriptParagraph>& paragraphs)
{
    QStringList out;
    QSet<QString> seen;
    for (const TranscriptParagraph& p : paragraphs) {
        // Only paragraphs that begin with the slide marker are read here; candidates skips exactly
        // these, so a paragraph counts either as slide or as speech.
        if (!p.text.startsWith(Slides::marker()))
            continue;
        for (const QString& w : ReportWords::latinWords(p.text)) {
            const QString k = w.toLower();
            if (seen.contains(k))
                continue;
            seen.insert(k);
            out << w;
        }
    }
    return out;
}

std::vector<ReportTermCandidate> candidates(const std::vector<TranscriptParagraph>& paragraphs, int limit)
{
    QSet<QString> slides;
    for (const QString& w : slideWords(paragraphs))
        slides.insert(w.toLower());
    QStringList keys;
    QHash<QString, QString> contexts;
    QHash<QString, QMap<QString, qint64>> spellings;  // QMap: plain text order among equal counts
    for (const TranscriptParagraph& p : paragraphs) {
        if (p.text.startsWith(Slides::marker()))
            continue;
        for (const QString& w : ReportWords::latinWords(p.text)) {
            const QString k = w.toLower();
            if (slides.contains(k))
                continue;
            // The context map doubles as the first-sight test: keys gets each word once, in order
            // of appearance, and the context comes from the first paragraph that has it.
            if (!contexts.contains(k)) {
                keys << k;
                contexts.insert(k, ReportGaps::context(w, p.text, 40));
            }
            spellings[k][w] += 1;
        }
    }
    const qsizetype n = keys.size();
    std::vector<bool> isNear(size_t(n), false);
    // Compares each pair once and marks both sides, so the usual spelling and its odd variant both
    // reach the front of the list. The work grows with the square of the number of distinct words.
    for (qsizetype i = 0; i < n; ++i)
        for (qsizetype j = i + 1; j < n; ++j)
            if (near(keys[i], keys[j]))
                isNear[size_t(i)] = isNear[size_t(j)] = true;

    struct Entry {
        ReportTermCandidate candidate;
        qsizetype order;
        bool near;
    };
    std::vector<Entry> list;
    for (qsizetype i = 0; i < n; ++i) {
        const auto& counts = spellings[keys[i]];
        QString best;
        qint64 bestCount = -1;
        qint64 total = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            total += it.value();
            // The strict comparison keeps the first spelling on a tie. With "GPT" and "Gpt" seen
            // twice each, "GPT" wins because it sorts first in the map, so the result doesn't
            // depend on hash order.
            if (it.value() > bestCount) {
                best = it.key();
                bestCount = it.value();
            }
        }
        list.push_back({{best, total, contexts.value(keys[i])}, i, isNear[size_t(i)]});
    }
    // Near words keep their order of appearance whatever their counts; the others go by rising
    // count, then by appearance. With kafka (5 times), redis (3), kafca (1) and nginx (1), in that
    // order, the result is kafka, kafca, nginx, redis. The order field is unique, so no two
    // entries tie and the unstable sort still gives one fixed result.
    std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        if (a.near != b.near)
            return a.near;
        if (!a.near && a.candidate.count != b.candidate.count)
            return a.candidate.count < b.candidate.count;
        return a.order < b.order;
    });
    std::vector<ReportTermCandidate> out;
    for (const Entry& e : list) {
        if (qsizetype(out.size()) >= limit)
            break;
        out.push_back(e.candidate);
    }
    return out;
}

// Accepts either a bare list or an object that holds it under "words". Entries without a word or
// with an unknown verdict are skipped one by one, so one bad entry doesn't cost the rest. An
// unreadable reply gives an empty list, which apply treats as not judged.
std::vector<ReportTermVerdict> verdicts(const QString& reply)
{
    const auto parsed = ReportJSON::value(reply);
    if (!parsed)
        return {};
    QJsonValue list = *parsed;
    if (parsed->isObject() && parsed->toObject().contains(u"words"_s))
        list = parsed->toObject().value(u"words"_s);
    std::vector<ReportTermVerdict> out;
    for (const QJsonObject& o : Loose::objects(list)) {
        const QString word = Loose::text(o.value(u"word"_s));
        const QString right = Loose::text(o.value(u"right"_s));
        if (word.isEmpty())
            continue;
        const auto kind = ReportTermVerdict::kindFromText(Loose::text(o.value(u"verdict"_s)).toLower());
        if (!kind)
            continue;
        // A fix needs a replacement that differs from the word. The comparison is case-sensitive,
        // so "github" to "GitHub" still counts as a fix.
        if (*kind == ReportTermVerdict::Kind::fix && (right.isEmpty() || right == word))
            continue;
        out.push_back({word, *kind, right, Loose::text(o.value(u"note"_s))});
    }
    return out;
}

// Decides whether a correction stays. The first three tests apply to every correction; with judged
// set, one whose wrong text has ASCII letters must also be backed by a fix verdict, for the whole
// text or for one word of a phrase.
bool keeps(const QString& wrong, const QString& right, const QSet<QString>& fixed, bool judged)
{
    const QString w = trimSpacesAndTabs(wrong);
    // Rejects a correction that would only shorten the text, such as "Qt6" to "Qt", and also one
    // with an empty replacement, since every string contains the empty one.
    if (w.contains(right))
        return false;
    const QStringList parts = w.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    const bool allLetters = !w.isEmpty() && std::all_of(w.begin(), w.end(), isAsciiLetter);
    if (parts.size() == 1 && allLetters && ReportWords::isCommonWord(w))
        return false;
    if (!ReportWords::isNearSpelling(w, right))
        return false;
    if (!judged)
        return true;
    // Candidates come from latinWords, so the lack of a verdict says nothing against a wrong text
    // without ASCII letters.
    if (std::none_of(w.begin(), w.end(), isAsciiLetter))
        return true;
    if (fixed.contains(w.toLower()))
        return true;
    // With "kafca" fixed, a correction of the phrase "kafca cluster" is kept as well.
    if (parts.size() >= 2)
        for (const QString& part : parts)
            if (fixed.contains(part.toLower()))
                return true;
    return false;
}

std::pair<std::vector<ReportCorrection>, QStringList> apply(const std::vector<ReportTermVerdict>& verdicts,
                                                            const std::vector<ReportCorrection>& corrections,
                                                            const QStringList& notes, bool nonChinese)
{
    std::vector<ReportCorrection> list = corrections;
    QStringList out = notes;
    QSet<QString> fixed;
    for (const ReportTermVerdict& v : verdicts) {
        const QString key = v.word.toLower();
        // Any verdict on a word first removes the corrections already listed for it, including one
        // added by an earlier fix verdict. For ok that removal is the whole effect; fix then adds
        // its own pair.
        std::erase_if(list, [&](const ReportCorrection& c) { return c.wrong.toLower() == key; });
        switch (v.kind) {
        case ReportTermVerdict::Kind::unsure: {
            // A word that some note already mentions gets no second note; the break leaves the
            // switch, not the loop.
            if (std::any_of(out.begin(), out.end(), [&](const QString& n) { return n.contains(v.word); }))
                break;
            // The sentence built below adds its own full stop, so the note's is trimmed. For
            // "Kafca" with the note "maybe Kafka." the English form ends in "is unclear — maybe
            // Kafka."
            const QString n = trimStops(v.note);
            if (!nonChinese)
                out << u"转写里的「"_s + v.word + u"」拿不准是什么词"_s + (n.isEmpty() ? QString() : u"，"_s + n) + u"。"_s;
            else
                out << u"\""_s + v.word + u"\" in the transcript is unclear"_s
                           + (n.isEmpty() ? QString() : u" — "_s + n) + u"."_s;
            break;
        }
        case ReportTermVerdict::Kind::fix:
            list.push_back({v.word, v.right});
            fixed.insert(key);
            break;
        case ReportTermVerdict::Kind::ok:
            break;
        }
    }
    const bool judged = !verdicts.empty();
    std::vector<ReportCorrection> kept;
    for (const ReportCorrection& c : list) {
        // A word the reader is told is uncertain must not be silently corrected too, so a note
        // that mentions it outweighs the correction.
        if (std::any_of(out.begin(), out.end(), [&](const QString& n) { return n.contains(c.wrong); }))
            continue;
        if (keeps(c.wrong, c.right, fixed, judged))
            kept.push_back(c);
    }
    // The notes passed in come first, so those added from verdicts are the first to be cut.
    if (out.size() > 4)
        out = out.mid(0, 4);
    return {ReportCheck::uniqueCorrections(kept), out};
}

}  // namespace ReportTerms
