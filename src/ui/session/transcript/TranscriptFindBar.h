#pragma once

#include "library/SessionSearch.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class TranscriptTab;

// The find bar over the transcript: the query, the count of its matches in the
// whole shown transcript (not only the rows drawn), stepping from match to match
// with wrap-around, and the current match, which the list scrolls to and marks.
// The bar is open exactly while the page's query is set.
class TranscriptFindBar : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE type NOTIFY changed)
    Q_PROPERTY(bool countShown READ countShown NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool hasHits READ hasHits NOTIFY changed)
    Q_PROPERTY(int hitCount READ hitCount NOTIFY changed)

public:
    explicit TranscriptFindBar(TranscriptTab& tab);

    bool isOpen() const;
    QString query() const;
    // The matches of the query in the shown paragraphs, as the list marks them.
    const std::vector<FindHit>& hits() const;
    // The position of the current match among the hits; none outside them.
    std::optional<size_t> current() const;
    int hitCount() const { return int(hits().size()); }
    bool hasHits() const { return !hits().empty(); }
    // Shown while the query holds more than white space.
    bool countShown() const;
    // "k / n", or "没有找到".
    QString countText() const;

    // ⌘F and the page's pending find: the transcript tab, the whole transcript, the query
    // (none keeps an open bar's query or opens an empty bar); with a query, the first match
    // at or after the paragraph being played. Then the field takes the focus.
    Q_INVOKABLE void openFind(const QVariant& query = {});
    void openFind(const std::optional<QString>& query);
    // ±1 from the current match, wrapping; nothing without matches.
    Q_INVOKABLE void stepFind(int offset);
    // Stops following and scrolls to the match at that position; nothing outside the matches.
    Q_INVOKABLE void showFindHit(int position);
    // Each change of the field: the new query, its first match.
    Q_INVOKABLE void type(const QString& text);
    // "完成" and Escape: the bar closes.
    Q_INVOKABLE void close();
    // Escape pressed in the page outside the field: closes the bar only while the transcript tab is shown.
    Q_INVOKABLE bool escape();

    // The transcript changed: the matches are found again.
    void invalidate();

signals:
    void changed();
    void focusRequested();

private:
    void refresh();

    TranscriptTab& tab_;
    mutable std::optional<std::vector<FindHit>> hits_;  // for the paragraphs of now and this query:
    mutable std::optional<QString> hitsFor_;
};
