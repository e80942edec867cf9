// Searching every recording's title, summary and readable transcript.

#include "app/model/AppModel.h"

#include "library/SessionSearch.h"
#include "library/SessionStore.h"

using namespace Qt::StringLiterals;

// Matches a query against a cached text of each recording and returns the hits in the order of
// sessions_. The cache holds until revision_ changes, so code that alters a summary or transcript
// must move it on, or the search goes on using the old text.
std::vector<AppModel::SearchResult> AppModel::search(const QString& query)
{
    if (searchIndex_.revision != revision_) {
        // Typing reads no file: the texts are rebuilt only once the library changed.
        searchIndex_.texts.clear();
        for (const SessionMeta& meta : sessions_) {
            QStringList lines{store_.summary(meta.id).value_or(QString())};
            for (const TranscriptParagraph& paragraph : readableParagraphs(meta.id))
                lines.append(paragraph.text);
            searchIndex_.texts.insert(meta.id, lines.join(u'\n'));
        }
        searchIndex_.revision = revision_;
    }
    std::vector<SearchResult> results;
    for (const SessionMeta& meta : sessions_) {
        const QString text = searchIndex_.texts.value(meta.id);
        if (!SessionSearch::matches(query, meta.title + u'\n' + text))
            continue;
        // A hit in the title needs no snippet, even if the text matches too; otherwise the snippet
        // shows where the text matched.
        results.push_back({meta, SessionSearch::matches(query, meta.title)
                                     ? std::nullopt
                                     : SessionSearch::snippet(query, text, SessionSearch::snippetRadius)});
    }
    return results;
}
