// The index behind asking all recordings, over 1,000 recordings of one hour each,
// mixed Chinese and English: building every recording's passages and files, and
// one question's ranking (keyword corpus and BM25, vector cosines, fusion, pick).

#include "MixedText.h"
#include "ask/AskAllRetrieval.h"
#include "ask/AskIndex.h"
#include "ask/AskIndexFiles.h"
#include "ask/AskRank.h"
#include "search/Tokens.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int recordings = 1000;
constexpr int paragraphsPerHour = 360;  // one every 10 s
constexpr int dim = 1024;               // the search model's vector length

struct Library {
    std::vector<QString> ids;
    std::vector<QString> titles;
    std::vector<std::vector<TranscriptParagraph>> paragraphs;
    std::vector<std::vector<AskPassage>> passages;  // filled by the build
    std::vector<std::vector<float>> vectors;        // one row per doc, as loaded
    std::vector<AskDoc> docs;
    QStringList words;
};

Library& library()
{
    static Library made = [] {
        Library l;
        QRandomGenerator random(47823);
        l.words = MixedText::words(random);
        for (int r = 0; r < recordings; ++r) {
            l.ids.push_back(u"2024-01-01_%1"_s.arg(r, 6, 10, QChar(u'0')));
            l.titles.push_back(u"Recording %1 %2"_s.arg(r).arg(l.words[r]));
            std::vector<TranscriptParagraph> list;
            for (int p = 0; p < paragraphsPerHour; ++p)
                list.push_back({p * 10.0, p * 10.0 + 9.5, MixedText::paragraph(random, l.words, (p + r) % 2 == 0)});
            l.paragraphs.push_back(std::move(list));
        }
        return l;
    }();
    return made;
}

// Cutting, fingerprinting and writing ask-index.json and ask-vectors.bin of every recording.
void BM_AskIndexBuild(benchmark::State& state)
{
    Library& l = library();
    QTemporaryDir dir;
    for (auto _ : state) {
        l.passages.clear();
        for (int r = 0; r < recordings; ++r) {
            const QString folder = dir.filePath(l.ids[size_t(r)]);
            QDir().mkpath(folder);
            AskIndexFile file;
            file.fingerprint = AskIndex::fingerprint(l.paragraphs[size_t(r)], l.titles[size_t(r)]);
            file.passages = AskIndex::passages(l.paragraphs[size_t(r)]);
            AskIndexFiles::write(file, folder);
            l.passages.push_back(std::move(file.passages));
        }
    }
    size_t count = 0;
    for (const auto& p : l.passages)
        count += p.size();
    state.counters["passages"] = double(count);
}
BENCHMARK(BM_AskIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

void ensureDocs()
{
    Library& l = library();
    if (!l.docs.empty())
        return;
    if (l.passages.empty())
        for (const auto& list : l.paragraphs)
            l.passages.push_back(AskIndex::passages(list));
    for (int r = 0; r < recordings; ++r)
        for (size_t p = 0; p < l.passages[size_t(r)].size(); ++p)
            l.docs.push_back({l.ids[size_t(r)], int(p), l.titles[size_t(r)] + u' ' + l.passages[size_t(r)][p].text()});
    QRandomGenerator random(7);
    l.vectors.assign(l.docs.size(), std::vector<float>(dim));
    for (auto& row : l.vectors)
        for (float& v : row)
            v = float(random.generateDouble() - 0.5);
}

// One question: the corpus is made for each question from the docs in scope, as the pipeline does.
void BM_AskQuery(benchmark::State& state)
{
    ensureDocs();
    Library& l = library();
    const QStringList query = Tokens::tokens(l.words[10] + u" 调度模型 "_s + l.words[200] + u" 一下"_s);
    std::vector<float> question(dim);
    QRandomGenerator random(11);
    for (float& v : question)
        v = float(random.generateDouble() - 0.5);
    for (auto _ : state) {
        const AskCorpus corpus = AskIndex::corpus(l.docs);
        std::vector<int> keywords = AskRank::ranked(AskRank::bm25(query, corpus));
        keywords.resize(std::min<size_t>(keywords.size(), 100));
        std::vector<double> cosines(l.docs.size());
        for (size_t d = 0; d < l.docs.size(); ++d)
            cosines[d] = AskRank::cosine(question, l.vectors[d]);
        std::vector<int> meaning = AskRank::ranked(cosines);
        meaning.resize(std::min<size_t>(meaning.size(), 100));
        const auto picked = AskRank::pick(AskRank::fuse({keywords, meaning}, int(l.docs.size())), l.docs, 6, 60);
        benchmark::DoNotOptimize(picked);
    }
    state.counters["docs"] = double(l.docs.size());
}
BENCHMARK(BM_AskQuery)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One ask-all question's whole retrieval as the question runs it, warm (the index
// and its keyword counts in memory, as from the second question on): scope, docs,
// query tokens, BM25, the cosine of every doc's vector, fusion, the pick of at most
// 6 passages a recording and 60 in all, hits and sources. The model's time and the
// question's embedding are not in it. Run it pinned to one core.
void BM_AskAllRetrieval(benchmark::State& state)
{
    ensureDocs();
    Library& l = library();
    AskCache cache;
    std::vector<SessionMeta> indexed;
    QHash<QString, SessionMeta> metas;
    size_t row = 0;
    for (int r = recordings - 1; r >= 0; --r) {  // newest first, as the model lists them
        SessionMeta m;
        m.id = l.ids[size_t(r)];
        m.title = l.titles[size_t(r)];
        m.createdAt = QDateTime::fromSecsSinceEpoch(1700000000 + qint64(r) * 86400);
        indexed.push_back(m);
        metas.insert(m.id, m);
    }
    for (int r = 0; r < recordings; ++r) {
        std::vector<std::vector<float>> rows;
        for (size_t p = 0; p < l.passages[size_t(r)].size(); ++p)
            rows.push_back(l.vectors[row++]);
        cache.insert(l.ids[size_t(r)], AskCached{u"fp%1"_s.arg(r), l.passages[size_t(r)], AskVectors(rows), {}});
    }
    QSet<QString> all;
    for (const SessionMeta& m : indexed)
        all.insert(m.id);
    // Warm: the first question counted every recording's tokens.
    AskAll::CountCache counted = AskAll::keywordRanking(AskAll::docs(indexed, all, cache), {u"x"_s}).counted;
    const AskUnderstanding understanding{l.words[10] + u" 调度模型 "_s + l.words[200], {l.words[300], u"模型"_s},
                                         std::nullopt, std::nullopt, std::nullopt, false};
    const QString question = l.words[10] + u" 调度模型 "_s + l.words[200] + u" 一下"_s;
    std::vector<float> q(dim);
    QRandomGenerator random(11);
    for (float& v : q)
        v = float(random.generateDouble() - 0.5);
    for (auto _ : state) {
        const AskAll::ResolvedScope scope = AskAll::resolveScope(AskScope::all(), understanding, indexed);
        const AskAll::Docs docs = AskAll::docs(indexed, scope.ids, cache, counted);
        const AskAll::KeywordResult keywords = AskAll::keywordRanking(docs, AskAll::queryTokens(understanding, question));
        const std::vector<int> ranking =
            AskRank::fuse({keywords.ranking, AskAll::vectorRanking(q, docs)}, int(docs.docs.size()));
        const std::vector<int> selection = AskAll::select(ranking, docs.docs, AskAll::largeSelection);
        benchmark::DoNotOptimize(AskAll::hits(selection, docs.docs, cache));
        benchmark::DoNotOptimize(AskAll::sources(selection, docs.docs, metas));
    }
    state.counters["docs"] = double(l.docs.size());
}
BENCHMARK(BM_AskAllRetrieval)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
