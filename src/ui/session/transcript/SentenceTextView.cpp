/*
 * Marks the playing sentence, the hovered sentence, terms and search hits in the text document of
 * a Qt Quick item, and sets its line spacing. The setters store their input and ask for a redraw;
 * the highlighter then calls layers() for each non-empty block and paints what it returns. Playing
 * and hovered are indexes into the current sentence list, with -1 for none. A change of the text
 * itself arrives through textChanged(), which applies the spacing before redrawing.
 */
#include "ui/session/transcript/SentenceTextView.h"

#include "library/TranscriptTexts.h"
#include "ui/kit/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QQuickTextDocument>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

// Draws the view's layers over each block of its document. The formats live in
// the block layouts only: the text and the document's own formats stay as they are.
class SentenceFormats : public QSyntaxHighlighter {
public:
    SentenceFormats(QTextDocument* document, SentenceTextView& view) : QSyntaxHighlighter(document), view_(view) {}

protected:
    void highlightBlock(const QString& text) override
    {
        const qsizetype from = currentBlock().position();
        const qsizetype length = text.size();
        if (length == 0)
            return;
        // One format per character lets layers overlap. A later background replaces an earlier
        // one, while a term sets only the underline and so keeps the background beneath it.
        std::vector<QTextCharFormat> formats(static_cast<size_t>(length));
        const bool dark = view_.dark();
        for (const SentenceTextView::Layer& layer : view_.layers()) {
            // Layers use document positions, the block its own. For a block at 10 with 5
            // characters, a layer from 8 to 12 gives a = 0 and b = 2. A layer outside the block
            // gives a at or above b, and the loop does not run.
            const qsizetype a = std::max(layer.range.offset - from, qsizetype(0));
            const qsizetype b = std::min(layer.range.end() - from, length);
            for (qsizetype i = a; i < b; ++i) {
                QTextCharFormat& f = formats[size_t(i)];
                switch (layer.kind) {
                case SentenceTextView::Layer::Kind::playing: f.setBackground(SentenceTextView::playingColor(dark)); break;
                case SentenceTextView::Layer::Kind::hover: f.setBackground(SentenceTextView::hoverColor(dark)); break;
                case SentenceTextView::Layer::Kind::term:
                    f.setUnderlineStyle(QTextCharFormat::DotLine);
                    f.setUnderlineColor(Theme::instance()->textTertiary());
                    break;
                case SentenceTextView::Layer::Kind::hit: f.setBackground(SentenceTextView::hitColor(dark)); break;
                case SentenceTextView::Layer::Kind::current:
                    f.setBackground(SentenceTextView::currentHitColor(dark));
                    break;
                }
            }
        }
        qsizetype run = 0;
        // Joins equal neighbours into one setFormat() call. For formats A A B, i = 2 writes A over
        // two characters and i = 3, the length, writes B over one. The length is tested first so
        // that formats is not read past its end.
        for (qsizetype i = 1; i <= length; ++i)
            if (i == length || formats[size_t(i)] != formats[size_t(run)]) {
                if (formats[size_t(run)] != QTextCharFormat())
                    setFormat(int(run), int(i - run), formats[size_t(run)]);
                run = i;
            }
    }

private:
    SentenceTextView& view_;
};

SentenceTextView::SentenceTextView(QObject* parent) : QObject(parent) {}

SentenceTextView::~SentenceTextView() = default;

QColor SentenceTextView::hitColor(bool dark)
{
    QColor c = dark ? QColor(255, 214, 10) : QColor(255, 204, 0);
    c.setAlphaF(0.35f);
    return c;
}

QColor SentenceTextView::currentHitColor(bool dark)
{
    QColor c = dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
    c.setAlphaF(0.55f);
    return c;
}

QColor SentenceTextView::hoverColor(bool dark)
{
    QColor c(255, 79, 69);
    c.setAlphaF(dark ? 0.2f : 0.1f);
    return c;
}

QColor SentenceTextView::playingColor(bool dark)
{
    QColor c = Theme::instance()->brand();
    c.setAlphaF(dark ? 0.26f : 0.16f);
    return c;
}

double SentenceTextView::lineSpacing(const QString& text)
{
    // One character from U+3040 to U+9FFF, which covers kana and the common Chinese characters, is
    // enough to give the whole text the wider spacing. "OK 好" gets 8, "OK" gets 5.
    const bool cjk = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3040 && c.unicode() <= 0x9FFF; });
    return cjk ? 8 : 5;
}

void SentenceTextView::setTarget(QQuickItem* target)
{
    if (target == target_)
        return;
    // The old document's signal and highlighter both lead into this view, so they are removed
    // before the target changes.
    if (textConnection_)
        disconnect(textConnection_);
    delete formats_;
    target_ = target;
    attach();
    emit targetChanged();
}

// Looked up afresh on each call. No target, or an item without a text document, gives null, which
// callers must check.
QTextDocument* SentenceTextView::document() const
{
    if (!target_)
        return nullptr;
    auto* quick = target_->property("textDocument").value<QQuickTextDocument*>();
    return quick ? quick->textDocument() : nullptr;
}

void SentenceTextView::attach()
{
    QTextDocument* doc = document();
    if (!doc)
        return;
    formats_ = new SentenceFormats(doc, *this);
    textConnection_ = connect(doc, &QTextDocument::contentsChanged, this, &SentenceTextView::textChanged);
    // The document may already hold text, for which no change signal will come.
    textChanged();
}

void SentenceTextView::textChanged()
{
    QTextDocument* doc = document();
    // Merging the block format below makes the document report a change and enters this method
    // again; the flag ends that inner call.
    if (!doc || shaping_)
        return;
    const QString text = doc->toPlainText();
    // The signal also comes for formatting, so equal text means there is nothing to shape.
    // setSpacing() clears shapedText_ to get past this test.
    if (text == shapedText_)
        return;
    shapedText_ = text;
    // The line spacing is a block format of the view's own document; the text stays plain.
    shaping_ = true;
    QTextCursor cursor(doc);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    // A spacing of zero or more is used as given; a negative one means choosing by the text.
    format.setLineHeight(spacing_ >= 0 ? spacing_ : lineSpacing(text), QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(format);
    shaping_ = false;
    // The hovered index belonged to the old text. The redraw after it is still needed, since
    // setHovered() redraws only when the index changes.
    setHovered(-1);
    redraw();
}

void SentenceTextView::setSpans(const SentenceSpans& spans)
{
    if (spans == spans_)
        return;
    spans_ = spans;
    hovered_ = -1;
    updatePlaying();
    // Needed even if the playing index stays the same, because the ranges behind it may have
    // moved.
    redraw();
    emit spansChanged();
}

void SentenceTextView::setTerms(const QStringList& terms)
{
    if (terms == terms_)
        return;
    terms_ = terms;
    // The cached term ranges are keyed by text alone, so a new term list has to clear the key.
    termsText_.clear();
    redraw();
    emit termsChanged();
}

void SentenceTextView::setPlayingAt(double time)
{
    if (time == playingAt_)
        return;
    playingAt_ = time;
    // Redraws only when the time enters another sentence, so frequent time updates cost little.
    updatePlaying();
}

void SentenceTextView::setSpacing(double spacing)
{
    if (spacing == spacing_)
        return;
    spacing_ = spacing;
    shapedText_.clear();
    textChanged();
    emit spacingChanged();
}

void SentenceTextView::setDark(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    redraw();
    emit darkChanged();
}

void SentenceTextView::updatePlaying()
{
    int now = -1;
    if (playingAt_ >= 0 && !spans_.sentences.empty()) {
        // Finds the first sentence starting after the time and steps back one, which needs
        // sentences sorted by start. With starts 2, 5 and 9, time 6 gives index 1, and so does
        // exactly 5. Time 1 gives index 0, as there is nothing to step back to. A sentence stays
        // marked through the pause after it.
        const auto it = std::upper_bound(spans_.sentences.begin(), spans_.sentences.end(), playingAt_,
                                         [](double t, const TimedSentence& s) { return t < s.start; });
        now = it == spans_.sentences.begin() ? 0 : int(it - spans_.sentences.begin()) - 1;
    }
    if (now == playing_)
        return;
    playing_ = now;
    redraw();
    emit playingChanged();
}

// The order is the painting order: playing, hover, terms, then hits, so a hit's background covers
// the sentence colours.
std::vector<SentenceTextView::Layer> SentenceTextView::layers() const
{
    std::vector<Layer> out;
    const auto sentence = [this](int i) { return spans_.sentences[size_t(i)].range; };
    if (playing_ >= 0 && size_t(playing_) < spans_.sentences.size())
        out.push_back({sentence(playing_), Layer::Kind::playing});
    if (hovered_ >= 0 && size_t(hovered_) < spans_.sentences.size())
        out.push_back({sentence(hovered_), Layer::Kind::hover});
    if (QTextDocument* doc = document(); doc && !terms_.isEmpty()) {
        const QString text = doc->toPlainText();
        // This method runs for each block in a redraw, so the term search is kept until the text
        // differs.
        if (text != termsText_) {
            auto* self = const_cast<SentenceTextView*>(this);
            self->termsText_ = text;
            self->termRanges_ = Transcript::termRanges(terms_, text);
        }
        for (const TextRange& r : termRanges_)
            out.push_back({r, Layer::Kind::term});
    }
    // characterCount() includes the final paragraph separator: "abc" counts 4, so the length is 3
    // and a hit ending at 3 is still drawn.
    const qsizetype length = document() ? document()->characterCount() - 1 : 0;
    for (const TextRange& hit : spans_.hits) {
        if (hit.end() > length)
            continue;  // a match past the end of the text is not drawn
        out.push_back({hit, spans_.current == hit ? Layer::Kind::current : Layer::Kind::hit});
    }
    return out;
}

void SentenceTextView::redraw()
{
    if (formats_)
        formats_->rehighlight();
}

int SentenceTextView::sentenceAtPosition(int position) const
{
    const auto found = TimedSentence::at(position, spans_.sentences);
    if (!found)
        return -1;
    // The lookup gives a sentence, not its place, so the index is found by comparing values.
    const auto it = std::find(spans_.sentences.begin(), spans_.sentences.end(), *found);
    return it == spans_.sentences.end() ? -1 : int(it - spans_.sentences.begin());
}

int SentenceTextView::sentenceAt(qreal x, qreal y) const
{
    QTextDocument* doc = document();
    if (!doc || doc->isEmpty() || spans_.sentences.empty())
        return -1;
    // The point comes in the item's coordinates; the document starts inside the padding.
    const QPointF point(x - target_->property("leftPadding").toReal(), y - target_->property("topPadding").toReal());
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    // A fuzzy hit gives the nearest position even for a point beside the text, so the rectangle
    // test below decides whether the pointer is really on a line.
    const int position = layout->hitTest(point, Qt::FuzzyHit);
    if (position < 0)
        return -1;
    const QTextBlock block = doc->findBlock(position);
    if (!block.isValid() || !block.layout())
        return -1;
    const QRectF blockRect = layout->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    if (!line.isValid())
        return -1;
    // The line's used rectangle, 3 px taller above and below: not the room right of a short line.
    const QRectF used = line.naturalTextRect().translated(blockRect.topLeft()).adjusted(0, -3, 0, 3);
    if (!used.contains(point))
        return -1;
    return sentenceAtPosition(position);
}

// An index that names no sentence gives -1, a time that setPlayingAt() takes as nothing playing.
double SentenceTextView::startOf(int sentence) const
{
    return sentence >= 0 && size_t(sentence) < spans_.sentences.size() ? spans_.sentences[size_t(sentence)].start : -1;
}

void SentenceTextView::hover(qreal x, qreal y) { setHovered(sentenceAt(x, y)); }

void SentenceTextView::setHovered(int sentence)
{
    // Pointer moves within one sentence stop here, without a redraw or a signal.
    if (sentence == hovered_)
        return;
    hovered_ = sentence;
    redraw();
    emit hoveredChanged();
}
