#include "mcp/Tools.h"

#include "mcp/Passages.h"
#include "mcp/SearchCache.h"
#include "mcp/TextRules.h"
#include "search/BM25.h"
#include "search/Tokens.h"

#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

constexpr int defaultLimit = 8;
constexpr int maxLimit = 20;
constexpr int hitsPerRecording = 3;
constexpr int passageExcerpt = 900;
constexpr int notesExcerpt = 700;

QString document(const AIReadFile& file, const QString& text) { return file.title + u' ' + text; }

QStringList graphemes(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    for (qsizetype to = finder.toNextBoundary(); to != -1; to = finder.toNextBoundary()) {
        if (to > from)
            out.append(text.mid(from, to - from));
        from = to;
    }
    return out;
}

}  // namespace

const SearchCache::Recording& SearchCache::of(const Library::File& file)
{
    const auto it = entries_.find(file.get());
    if (it != entries_.end())
        return it->second.recording;
    Recording r;
    for (const Passage& p : Passages::make(*file))
        r.passages.push_back(TermCounts::of(document(*file, p.text)));
    if (file->notes && !file->notes->isEmpty())
        r.notes = TermCounts::of(document(*file, *file->notes));
    return entries_.emplace(file.get(), Entry{file, std::move(r)}).first->second.recording;
}

void SearchCache::keepOnly(const std::vector<Library::File>& files)
{
    std::unordered_map<const AIReadFile*, bool> live;
    for (const Library::File& f : files)
        live.emplace(f.get(), true);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (live.count(it->first))
            ++it;
        else
            it = entries_.erase(it);
    }
}

Tools::Reply Tools::searchRecordings(const QJsonObject& arguments) const
{
    const QJsonValue queryValue = arguments.value(u"query"_s);
    const QString query = queryValue.isString() ? TextRules::trimmedWhiteSpaceAndLineBreaks(queryValue.toString())
                                                : QString();
    if (Tokens::tokens(query).isEmpty())
        return {u"Give some words to search for."_s, true};
    const auto range = dateRange(arguments);
    std::optional<QSet<QString>> ids;
    if (const QJsonValue v = arguments.value(u"ids"_s); v.isArray()) {
        ids.emplace();
        for (const QJsonValue& e : v.toArray()) {
            if (e.isString())
                ids->insert(e.toString());
        }
    }
    const auto limitArgument = intArgument(arguments.value(u"limit"_s));
    const int limit = limitArgument ? std::clamp(*limitArgument, 1, maxLimit) : defaultLimit;

    const std::vector<Library::File> all = library->files();
    searchCache->keepOnly(all);

    // The corpus: every passage of every selected recording, then its notes.
    struct Place {
        const Library::File* file;
        int passage;  // -1: the notes
    };
    std::vector<Place> places;
    std::vector<const TermCounts*> documents;
    QHash<QString, const Library::File*> byId;
    for (const Library::File& f : all) {
        if (!inside(range, f->createdAt) || (ids && !ids->contains(f->id)))
            continue;
        byId.insert(f->id, &f);
        const SearchCache::Recording& r = searchCache->of(f);
        for (size_t i = 0; i < r.passages.size(); ++i) {
            places.push_back({&f, int(i)});
            documents.push_back(&r.passages[i]);
        }
        if (r.notes) {
            places.push_back({&f, -1});
            documents.push_back(&*r.notes);
        }
    }
    const BM25 index(documents);
    const std::vector<double> scores = index.scores(query);

    std::vector<size_t> candidates;
    for (size_t i = 0; i < scores.size(); ++i) {
        if (scores[i] > 0)
            candidates.push_back(i);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [&](size_t a, size_t b) { return scores[a] > scores[b]; });

    QStringList lines;
    QHash<QString, int> perRecording;
    QHash<const AIReadFile*, std::vector<Passage>> passages;  // only for recordings with hits
    int taken = 0;
    for (const size_t c : candidates) {
        const Place& place = places[c];
        const AIReadFile& file = **place.file;
        if (!byId.contains(file.id))
            continue;
        if (taken >= limit)
            break;
        if (perRecording.value(file.id) >= hitsPerRecording)
            continue;
        ++perRecording[file.id];
        const int n = ++taken;
        const QString head = QString::number(n) + u". \""_s + file.title + u"\" (id: "_s + file.id + u", "_s
                             + dateText(file.createdAt);
        if (place.passage < 0) {
            lines.append(head + u") \u2014 from its AI notes"_s);
            lines.append(u"   "_s + excerpt(*file.notes, query, notesExcerpt));
            continue;
        }
        auto cut = passages.find(&file);
        if (cut == passages.end())
            cut = passages.insert(&file, Passages::make(file));
        const Passage& p = cut.value()[size_t(place.passage)];
        const double h = p.hitTime(query);
        lines.append(head + u") at ["_s + clock(h) + u"]("_s + link(file.id, h) + u") (passage "_s + clock(p.start)
                     + u"\u2013"_s + clock(p.end) + u")"_s);
        lines.append(u"   "_s + excerpt(p.text, query, passageExcerpt));
    }
    if (taken == 0) {
        return {u"Nothing readable matched \""_s + query
                    + u"\". Try other words, synonyms, or the recording's language."_s,
                false};
    }
    return {lines.join(u'\n'), false};
}

QString Tools::excerpt(const QString& text, const QString& query, int window)
{
    const QStringList characters = graphemes(text);
    const qsizetype count = characters.size();
    if (window >= count)
        return text;
    // The folded text, with the character each folded position came from.
    QString folded;
    std::vector<qsizetype> origin;
    for (qsizetype i = 0; i < count; ++i) {
        const QString f = Tokens::folded(characters[i]);
        folded += f;
        origin.insert(origin.end(), size_t(f.size()), i);
    }
    qsizetype p = 0;
    for (const QString& token : Tokens::tokens(query)) {
        const qsizetype at = folded.indexOf(Tokens::folded(token));
        if (at >= 0) {
            p = origin[size_t(at)];
            break;
        }
    }
    qsizetype start = p - window / 3;
    start = std::min(start, count - window);
    start = std::max<qsizetype>(start, 0);
    QString out;
    if (start >= 1)
        out += u'\u2026';
    for (qsizetype i = start; i < start + window; ++i)
        out += characters[i];
    if (start + window < count)
        out += u'\u2026';
    return out;
}
