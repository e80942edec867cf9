#pragma once

#include "ask/AskAllRecords.h"
#include "ask/AskIndexRefresh.h"
#include "ask/AskRank.h"
#include "ask/AskScope.h"
#include "library/SessionMeta.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Finding the passages of a question over all recordings: the scope, the docs,
// the keyword and vector rankings and their fusion, the selection with its cap
// per recording, and what is made of it (hits, sources, excerpts). Pure
// functions over values, so that the ranking can run off the main thread.
namespace AskAll {

inline constexpr int rankingLength = 100;
inline constexpr int perRecording = 6;
inline constexpr int smallSelection = 24;
inline constexpr int largeSelection = 60;
inline constexpr int hitLength = 240;
inline const QString embeddingInstruction =
    QStringLiteral("Instruct: Given a question, retrieve transcript passages from talks that answer it");

struct ResolvedScope {
    AskScope scope;      // the effective scope
    QSet<QString> ids;   // indexed recordings inside it
};
// `indexed`: the indexed recordings, newest first. Throws AskAllError
// (emptyScope, noRecordings).
ResolvedScope resolveScope(const AskScope& page, const AskUnderstanding& understanding,
                           const std::vector<SessionMeta>& indexed);

// The keyword counts of one recording's docs, kept between questions: a question
// over a library already counted tokenizes nothing but itself.
struct DocCounts {
    QString fingerprint;  // of the passages they were counted from (the title is part of it)
    std::vector<TermCounts> counts;
};
using CountCache = QHash<QString, std::shared_ptr<const DocCounts>>;
DocCounts countDocs(const QString& fingerprint, const std::vector<AskDoc>& docs);

struct Docs {
    std::vector<AskDoc> docs;
    // Per recording in doc order: its first doc, its counts (none while not yet
    // counted, or when its passages are stored with theirs), its passages and vectors.
    struct Span {
        QString id;
        QString fingerprint;
        size_t first = 0;
        size_t count = 0;
        std::shared_ptr<const DocCounts> counts;
        AskPassages passages;
        std::optional<AskVectors> vectors;  // one row per passage
        bool stored() const { return passages.index() != nullptr; }
    };
    std::vector<Span> spans;
    bool anyVector() const;
};
// Title, a space and the passage text for each passage of the in-scope
// recordings, in the order of `indexed`. Throws AskAllError::noRecordings for none.
// The text is left empty for the docs of a recording already counted or stored with its counts.
Docs docs(const std::vector<SessionMeta>& indexed, const QSet<QString>& ids, const AskCache& cache,
          const CountCache& counted = {});

// The restated question's tokens, then the typed question's, then each term's; repeats kept.
QStringList queryTokens(const AskUnderstanding& understanding, const QString& question);
std::vector<int> keywordRanking(const std::vector<AskDoc>& docs, const QStringList& query);
// The same over the docs' spans: the recordings not yet counted are counted
// first and handed back for the next question.
struct KeywordResult {
    std::vector<int> ranking;
    CountCache counted;
};
KeywordResult keywordRanking(const Docs& docs, const QStringList& query);
std::vector<int> vectorRanking(const std::vector<float>& query, const Docs& docs);
QString embeddingQuery(const QString& question);
// Throws AskAllError::nothingFound for an empty selection.
std::vector<int> select(const std::vector<int>& ranking, const std::vector<AskDoc>& docs, int limit);
std::vector<AskAllHit> hits(const std::vector<int>& selection, const std::vector<AskDoc>& docs, const AskCache& cache);
// The distinct recordings of the selection, oldest first.
std::vector<AskSource> sources(const std::vector<int>& selection, const std::vector<AskDoc>& docs,
                               const QHash<QString, SessionMeta>& metas);

using Pick = std::pair<QString, int>;  // recording id, passage index
std::vector<AskExcerpt> excerpts(const std::vector<Pick>& picks, const QStringList& order,
                                 const std::function<std::vector<AskPassage>(const QString&)>& passages);
QString excerptText(const std::vector<AskSource>& sources, const std::vector<AskExcerpt>& excerpts, bool english);

}  // namespace AskAll
