#pragma once

#include "ui/session/models/TranscriptRows.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QTextDocument;
class SentenceFormats;

// The sentences of one paragraph in a read-only text view (a QML TextEdit holding
// the paragraph as plain text): the find bar's matches, the current match, the
// vocabulary terms, the playing sentence and the sentence under the pointer are
// drawn as formats of the view's document through a highlighter, never as edits
// of its text. It also tells which sentence lies under a point, so a click or
// Return at the caret can play from there.
class SentenceTextView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(SentenceSpans spans READ spans WRITE setSpans NOTIFY spansChanged)
    Q_PROPERTY(QStringList terms READ terms WRITE setTerms NOTIFY termsChanged)
    // The playback time while the player plays; below 0 when it does not.
    Q_PROPERTY(double playingAt READ playingAt WRITE setPlayingAt NOTIFY playingChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    // The space between lines; below 0 chooses it by the text (8 with CJK text, else 5).
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    // The sentence under the pointer; -1 for none.
    Q_PROPERTY(int hovered READ hovered NOTIFY hoveredChanged)
    Q_PROPERTY(int playingSentence READ playingSentence NOTIFY playingChanged)

public:
    explicit SentenceTextView(QObject* parent = nullptr);
    ~SentenceTextView() override;

    // The colours of the matches and of the sentence under the pointer.
    static QColor hitColor(bool dark);
    static QColor currentHitColor(bool dark);
    static QColor hoverColor(bool dark);
    static QColor playingColor(bool dark);
    // Line spacing: 8 when the text holds kana or a CJK ideograph (U+3040 to U+9FFF), else 5.
    static double lineSpacing(const QString& text);

    QQuickItem* target() const { return target_; }
    void setTarget(QQuickItem* target);
    const SentenceSpans& spans() const { return spans_; }
    void setSpans(const SentenceSpans& spans);
    const QStringList& terms() const { return terms_; }
    void setTerms(const QStringList& terms);
    double playingAt() const { return playingAt_; }
    void setPlayingAt(double time);
    bool dark() const { return dark_; }
    void setDark(bool dark);
    double spacing() const { return spacing_; }
    void setSpacing(double spacing);
    int hovered() const { return hovered_; }
    int playingSentence() const { return playing_; }

    // The sentence under a point of the text view (its own coordinates): inside the text's
    // used area and within 3 px above or below a line's used rectangle; text after the
    // last sentence counts as the last one. -1 for none.
    Q_INVOKABLE int sentenceAt(qreal x, qreal y) const;
    // The sentence at a text position (the caret); -1 for none.
    Q_INVOKABLE int sentenceAtPosition(int position) const;
    Q_INVOKABLE double startOf(int sentence) const;
    // The pointer moved to a point, or left (-1, -1).
    Q_INVOKABLE void hover(qreal x, qreal y);
    Q_INVOKABLE void leave() { setHovered(-1); }

    // What the highlighter draws, by layer: playing, hover, terms, hits, current.
    struct Layer {
        TextRange range;
        enum class Kind { playing, hover, term, hit, current } kind;
    };
    std::vector<Layer> layers() const;

signals:
    void targetChanged();
    void spansChanged();
    void termsChanged();
    void playingChanged();
    void darkChanged();
    void spacingChanged();
    void hoveredChanged();

private:
    QTextDocument* document() const;
    void attach();
    void textChanged();
    void setHovered(int sentence);
    void updatePlaying();
    void redraw();

    QPointer<QQuickItem> target_;
    QPointer<SentenceFormats> formats_;
    SentenceSpans spans_;
    QStringList terms_;
    QString termsText_;  // the text the term ranges were found in
    std::vector<TextRange> termRanges_;
    double playingAt_ = -1;
    int playing_ = -1;
    int hovered_ = -1;
    bool dark_ = false;
    double spacing_ = -1;
    bool shaping_ = false;
    QString shapedText_;
    QMetaObject::Connection textConnection_;
};
