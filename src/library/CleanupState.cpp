#include "library/CleanupState.h"

#include "base/Graphemes.h"
#include "base/JsonReader.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

Json::Value texts(const QStringList& list)
{
    Json::Array a;
    a.reserve(size_t(list.size()));
    for (const QString& s : list)
        a.emplace_back(s);
    return a;
}

QStringList readTexts(const Json::Reader& r, const QString& key)
{
    QStringList out;
    if (const auto a = r.optionalArray(key)) {
        for (const QJsonValue& v : *a)
            out.append(Json::readString(v, key));
    }
    return out;
}

void sortByStart(std::vector<TranscriptParagraph>& paragraphs)
{
    std::stable_sort(paragraphs.begin(), paragraphs.end(),
                     [](const TranscriptParagraph& a, const TranscriptParagraph& b) { return a.start < b.start; });
}

}  // namespace

Json::Value CleanupState::toJson() const
{
    Json::Array proofread;
    proofread.reserve(paragraphs.size());
    for (const TranscriptParagraph& p : paragraphs)
        proofread.push_back(p.toJson());
    return Json::Object{{u"terms"_s, texts(terms)},
                        {u"paragraphs"_s, std::move(proofread)},
                        {u"names"_s, texts(names)},
                        {u"models"_s, texts(models)},
                        {u"unchanged"_s, texts(unchanged)}};
}

CleanupState CleanupState::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    CleanupState s;
    s.terms = readTexts(r, u"terms"_s);
    s.paragraphs = r.optionalObjects(u"paragraphs"_s, TranscriptParagraph::fromJson).value_or(s.paragraphs);
    s.names = readTexts(r, u"names"_s);
    s.models = readTexts(r, u"models"_s);
    s.unchanged = readTexts(r, u"unchanged"_s);
    return s;
}

QString CleanupState::key(double start, double end)
{
    return Json::decimalText(start) + u'-' + Json::decimalText(end);
}

std::vector<TranscriptParagraph> CleanupState::apply(const std::vector<TranscriptParagraph>& paragraphs,
                                                     const CleanupState& state)
{
    if (state.paragraphs.empty())
        return paragraphs;
    QHash<QString, const TranscriptParagraph*> proofread;
    for (const TranscriptParagraph& p : state.paragraphs)
        proofread.insert(key(p), &p);  // a later paragraph of the same key replaces an earlier one
    std::vector<TranscriptParagraph> out;
    out.reserve(paragraphs.size());
    for (const TranscriptParagraph& p : paragraphs) {
        const auto* found = proofread.value(key(p));
        out.push_back(found ? *found : p);
    }
    return out;
}

QStringList CleanupState::mergeTerms(const QStringList& existing, const QStringList& added)
{
    QStringList out = existing;
    QSet<QString> seen(existing.begin(), existing.end());
    for (const QString& term : added) {
        if (seen.contains(term))
            continue;
        seen.insert(term);
        out.append(term);
    }
    if (out.size() > maxTerms)
        out.resize(maxTerms);
    return out;
}

std::vector<TranscriptParagraph> CleanupState::unreached(const std::vector<TranscriptParagraph>& paragraphs,
                                                         const CleanupState& state)
{
    if (state.paragraphs.empty())
        return paragraphs;
    QHash<QString, QString> proofread;  // key → text; the last paragraph of a key counts
    for (const TranscriptParagraph& p : state.paragraphs)
        proofread.insert(key(p), p.text);
    const QSet<QString> unchanged(state.unchanged.begin(), state.unchanged.end());

    std::vector<TranscriptParagraph> out;
    for (const TranscriptParagraph& p : paragraphs) {
        const QString k = key(p);
        const auto found = proofread.constFind(k);
        // Text left as it was in a long paragraph means the proofreader never got to it,
        // unless it said so.
        const bool reached =
            found != proofread.cend() &&
            !(*found == p.text && Graphemes::count(p.text) >= untouchedMinChars && !unchanged.contains(k));
        if (!reached)
            out.push_back(p);
    }
    return out;
}

std::vector<TranscriptParagraph> CleanupState::untouched(const std::vector<TranscriptParagraph>& paragraphs,
                                                         const CleanupState& state)
{
    std::vector<TranscriptParagraph> out = unreached(paragraphs, state);
    sortByStart(out);
    return out;
}

std::vector<TimeSpan> CleanupState::spans(std::vector<TranscriptParagraph> paragraphs)
{
    sortByStart(paragraphs);
    std::vector<TimeSpan> out;
    for (const TranscriptParagraph& p : paragraphs) {
        if (!out.empty() && p.start - out.back().end < spanGap)
            out.back().end = std::max(out.back().end, p.end);
        else
            out.push_back({p.start, p.end});
    }
    return out;
}

std::vector<TimeSpan> CleanupState::untouchedSpans(const std::vector<TranscriptParagraph>& paragraphs,
                                                   const CleanupState& state)
{
    return spans(unreached(paragraphs, state));
}
