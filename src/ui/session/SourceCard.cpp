/*
 * Shows the transcript passage around the page's source time and acts on it. The time itself
 * belongs to the page: closing the card means clearing it there, and refresh() then derives the
 * title, the rows and the visibility from it. Playing leaves the time set, while opening the
 * transcript clears it.
 */
#include "ui/session/SourceCard.h"

#include "app/model/AppModel.h"
#include "library/TranscriptParagraph.h"
#include "library/TranscriptTime.h"
#include "player/MediaPlayer.h"
#include "ui/session/SessionPane.h"
#include "base/RowListModel.h"

using namespace Qt::StringLiterals;

SourceCard::SourceCard(SessionPane& page)
    : QObject(&page), page_(page), rows_(new RowListModel({"clock", "text", "highlighted"}, this))
{
}

void SourceCard::play()
{
    if (const auto& time = page_.source(); time && page_.player()->available())
        page_.player()->play(*time);
}

void SourceCard::openInTranscript()
{
    // Copied, because the page's own value is cleared below before the jump.
    const auto time = page_.source();
    if (!time)
        return;
    // The paragraph of the text the transcript shows: raw or proofread.
    const auto paragraphs = page_.showRaw() ? page_.model().rawParagraphs(page_.id())
                                            : page_.model().readableParagraphs(page_.id());
    const auto index = Transcript::paragraphIndex(paragraphs, *time);
    page_.setSource(std::nullopt);
    page_.setTab(SessionPane::Tab::transcript);
    // The target is the start of the paragraph found; with no match the tab still opens, without a
    // place to scroll to.
    page_.scrollTo(index ? std::optional(paragraphs[*index].start) : std::nullopt);
}

void SourceCard::close() { page_.setSource(std::nullopt); }

void SourceCard::refresh()
{
    const auto time = page_.source();
    const bool shown = time.has_value() && page_.tab() != SessionPane::Tab::transcript;
    std::vector<QVariantMap> rows;
    QString title;
    if (shown) {
        const auto paragraphs = page_.model().readableParagraphs(page_.id());
        const auto index = Transcript::paragraphIndex(paragraphs, *time);
        // The neighbours come back without their indexes, so the paragraph to highlight is
        // recognised by its start time.
        for (const TranscriptParagraph& p : Transcript::paragraphsAround(*time, 1, paragraphs))
            rows.push_back({{u"clock"_s, Transcript::clock(p.start)},
                            {u"text"_s, p.text},
                            {u"highlighted"_s, index && p.start == paragraphs[*index].start}});
        title = tr("原话 · %1").arg(Transcript::clock(*time));
    }
    rows_->setRows(std::move(rows));
    // The rows reach the view through their own model, so changed is needed only for visibility
    // and title.
    if (shown != shown_ || title != title_) {
        shown_ = shown;
        title_ = title;
        emit changed();
    }
}
