#pragma once

#include "library/Mark.h"
#include "library/SessionMeta.h"
#include "library/SessionSearch.h"
#include "library/Slide.h"
#include "library/SpeakerFile.h"
#include "library/TimedSentence.h"
#include "library/TranscriptParagraph.h"
#include "library/TranscriptSegment.h"
#include "library/TranscriptTranslation.h"

#include <QAbstractListModel>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// What a sentence text view draws over one paragraph: its timed sentences, the find
// bar's matches in it and the current match. Handed to the view as one value.
struct SentenceSpans {
    Q_GADGET
    Q_PROPERTY(int hitCount READ hitCount CONSTANT)

public:
    std::vector<TimedSentence> sentences;
    std::vector<TextRange> hits;
    std::optional<TextRange> current;

    int hitCount() const { return int(hits.size()); }
    bool operator==(const SentenceSpans&) const = default;
};
Q_DECLARE_METATYPE(SentenceSpans)

// The rows of the transcript tab: each shown paragraph with what belongs to its
// stretch of the recording, as rows of their own kind, in this order: the gap line
// of the marks-only review, the pauses, the slides, the speaker label, the
// paragraph, its translation and its marks. A row knows whether it shows in the
// whole transcript and in the marks-only review; the marks-only filter is a proxy
// over these rows (TranscriptFilter).
//
// Rows are identified by their paragraph's start, their kind and their place
// among the rows of that kind: new rows are inserted, gone ones removed, and a row
// whose content changed is repainted alone, so a view keeps its scroll position,
// its selection and an open editor while jobs rewrite paragraphs.
class TranscriptRows : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum class Kind { gap, pause, slides, speaker, paragraph, translation, mark };
    static QString kindName(Kind kind);

    enum Role {
        kindRole = Qt::UserRole + 1,
        paragraphRole,  // index into the shown paragraphs
        startRole,
        endRole,
        clockRole,
        textRole,       // the paragraph, the translation, the pause line, the mark's label
        spansRole,      // SentenceSpans of a paragraph, made when a view first asks
        editedRole,     // the paragraph carries a hand edit (its badge shows)
        editingRole,    // the paragraph is open in the editor
        speakerRole,    // the speaker id of a speaker label
        speakerNameRole,
        speakerColorRole,  // index into the speaker palette
        recognizedRole,    // the name voice recognition gave, or ""
        markTimeRole,
        markKindRole,      // "key", "quote", "lookup", "question" (a mark without kind counts as key)
        markSymbolRole,
        slidesRole,        // [{file, time, url}] of a slide strip
        inFullRole,
        inReviewRole,
        subRole,           // the row's place among the rows of its kind in its paragraph
    };

    struct Row {
        Kind kind = Kind::paragraph;
        double start = 0;  // the paragraph's, with `kind` and `sub` the row's identity
        int sub = 0;
        int paragraph = 0;
        double end = 0;
        QString text;
        bool edited = false;
        bool editing = false;
        QString speaker;
        QString speakerName;
        int speakerColor = 0;
        QString recognized;
        std::optional<Mark> mark;
        std::vector<Slide> slides;
        std::vector<TextRange> hits;
        std::optional<TextRange> current;
        bool inFull = true;
        bool inReview = false;
        // A paragraph's sentences, made when a view first asks; not part of its content.
        mutable std::optional<std::vector<TimedSentence>> sentences;

        bool sameRow(const Row& other) const { return kind == other.kind && start == other.start && sub == other.sub; }
        bool operator==(const Row& other) const;
    };

    // Everything the rows are made of; read from the model by the tab on each render.
    struct Input {
        std::vector<TranscriptParagraph> paragraphs;  // shown: raw or readable
        std::shared_ptr<const std::vector<TranscriptSegment>> segments;  // in time order, for the sentences
        std::vector<Mark> marks;                      // marks.json as stored
        std::optional<MarkKind> markFilter;           // the kind the review keeps; none keeps all
        std::vector<Slide> slides;
        std::vector<PausePoint> pauses;
        std::optional<SpeakerFile> speakers;
        std::map<double, QString> speakerIDs;  // paragraph start → speaker
        QStringList speakerOrder;
        std::optional<TranscriptTranslation> translation;
        bool showTranslation = true;
        bool showRaw = false;
        QSet<double> editedStarts;
        std::optional<double> editingStart;
        std::vector<FindHit> hits;
        std::optional<size_t> current;  // position among the hits
        bool english = false;
        std::function<QString(const Slide&)> slideURL;  // "" when the slide's image cannot be named
    };

    explicit TranscriptRows(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    const std::vector<Row>& rows() const { return rows_; }
    const Row* row(int index) const;
    // The row of the paragraph starting at `start`; -1 when none.
    int paragraphRow(double start) const;
    // The row of that identity; -1 when none.
    int rowOf(Kind kind, double start, int sub) const;

    // The rows the input makes, in their order.
    static std::vector<Row> build(const Input& input);
    // Moves to the rows of the input with the fewest changes.
    void setInput(const Input& input);
    void setRows(std::vector<Row> next);

    // "5:07 " etc. are the library's; the texts the rows show are made here.
    static QString pauseText(double length, bool english);
    static QString markLabel(const Mark& mark);

    // Paragraph index → the marks in it (the last paragraph starting at or before the mark, the
    // first for a mark before all), by time.
    static std::map<size_t, std::vector<Mark>> marksByParagraph(const std::vector<Mark>& marks,
                                                                const std::vector<TranscriptParagraph>& paragraphs);
    // Paragraph index → its slides (the first paragraph ending after the slide, else the last), by time.
    static std::map<size_t, std::vector<Slide>> slidesByParagraph(const std::vector<Slide>& slides,
                                                                  const std::vector<TranscriptParagraph>& paragraphs);
    // The marks the marks-only review keeps, in stored order.
    static std::vector<Mark> reviewMarks(const std::vector<Mark>& marks, const std::optional<MarkKind>& filter);
    // The paragraphs the marks-only review shows: all without any mark, else those touching a window.
    static std::vector<size_t> reviewIndices(const std::vector<Mark>& marks, const std::optional<MarkKind>& filter,
                                             const std::vector<TranscriptParagraph>& paragraphs);

signals:
    void countChanged();

private:
    SentenceSpans spans(const Row& row) const;

    std::vector<Row> rows_;
    std::shared_ptr<const std::vector<TranscriptSegment>> segments_;
};
