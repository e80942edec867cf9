/*
 * Keeps the live transcript as a list of paragraphs built from the recorder's segments, beside the
 * volatile text that is not part of the list. setSegments receives the full list each time and,
 * when it merely grew in time order, rebuilds just the last paragraph through replaceFrom; any
 * other change resets the model. segments_ and lastStartsAt_ carry what the next call needs to do
 * this. New content ends in arrived, which asks the view to scroll while following is on.
 */
#include "ui/record/live/LiveTranscriptModel.h"

#include "library/TranscriptTime.h"

#include <algorithm>

LiveTranscriptModel::LiveTranscriptModel(QObject* parent) : QAbstractListModel(parent) {}

int LiveTranscriptModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a row has no children.
    return parent.isValid() ? 0 : int(paragraphs_.size());
}

QVariant LiveTranscriptModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= paragraphs_.size())
        return {};
    const TranscriptParagraph& p = paragraphs_[size_t(index.row())];
    switch (role) {
    case StartRole: return p.start;
    case ClockRole: return Transcript::clock(p.start);
    case Qt::DisplayRole:
    case TextRole: return p.text;
    default: return {};
    }
}

QHash<int, QByteArray> LiveTranscriptModel::roleNames() const
{
    return {{StartRole, "start"}, {ClockRole, "clock"}, {TextRole, "text"}};
}

namespace {

bool sameHead(const std::vector<TranscriptSegment>& old, const std::vector<TranscriptSegment>& now)
{
    // The size is checked first, because std::equal would otherwise read past the end of a shorter
    // now.
    return now.size() >= old.size() && std::equal(old.begin(), old.end(), now.begin());
}

bool inOrder(const std::vector<TranscriptSegment>& segments, size_t from)
{
    // Starts at 1 at the least, so that i - 1 exists. Equal start times count as in order.
    for (size_t i = std::max<size_t>(from, 1); i < segments.size(); ++i)
        if (segments[i].start < segments[i - 1].start)
            return false;
    return true;
}

}  // namespace

void LiveTranscriptModel::setSegments(const std::vector<TranscriptSegment>& segments)
{
    if (segments == segments_)
        return;
    const bool wasEmpty = paragraphs_.empty();
    // A segment that was edited, removed or put in earlier fails this test and leads to the full
    // rebuild. Since the whole list is checked for order, a list that is out of order is rebuilt
    // in full at every change.
    if (sameHead(segments_, segments) && inOrder(segments, 0)) {
        // The builder is greedy in time order: paragraphs before the last cannot
        // change when later segments come, so only the last one is built again.
        std::vector<TranscriptSegment> tail(segments.begin() + qsizetype(lastStartsAt_), segments.end());
        segments_ = segments;
        // With 3 paragraphs the rebuild starts at row 2. If the tail yields two paragraphs, row 2
        // is updated when it differs and row 3 is inserted.
        const size_t row = paragraphs_.empty() ? 0 : paragraphs_.size() - 1;
        replaceFrom(row, Transcript::paragraphs(tail));
    } else {
        segments_ = segments;
        beginResetModel();
        paragraphs_ = Transcript::paragraphs(segments_);
        endResetModel();
        emit countChanged();
    }
    // Where the last paragraph starts among the segments, for the next arrival.
    lastStartsAt_ = 0;
    if (!paragraphs_.empty()) {
        const double start = paragraphs_.back().start;
        // Walks back past segments that start later, then to the first of those with the same
        // start. For starts 0, 5, 5, 9 and a last paragraph starting at 5, i goes from 4 to 3 and
        // then to 1. Stopping at 2 would lose a segment from the next rebuild.
        size_t i = segments_.size();
        while (i > 0 && segments_[i - 1].start > start)
            --i;
        while (i > 0 && segments_[i - 1].start == start)
            --i;
        lastStartsAt_ = i;
    }
    if (wasEmpty != paragraphs_.empty())
        emit emptyChanged();
    arrived();
}

void LiveTranscriptModel::replaceFrom(size_t row, std::vector<TranscriptParagraph> tail)
{
    // Rows the new tail shares with the old one are updated in place, the rest appended or removed.
    const size_t oldCount = paragraphs_.size();
    size_t i = 0;
    for (; i < tail.size() && row + i < oldCount; ++i) {
        if (paragraphs_[row + i] != tail[i]) {
            paragraphs_[row + i] = tail[i];
            const QModelIndex at = index(int(row + i));
            emit dataChanged(at, at);
        }
    }
    if (row + i < oldCount) {
        // The bounds are inclusive. With 5 old rows, row 2 and a tail of one, rows 3 to 4 go. The
        // vector may change only between the begin and end calls, or attached views lose count.
        beginRemoveRows({}, int(row + i), int(oldCount - 1));
        paragraphs_.erase(paragraphs_.begin() + qsizetype(row + i), paragraphs_.end());
        endRemoveRows();
    }
    if (i < tail.size()) {
        beginInsertRows({}, int(paragraphs_.size()), int(paragraphs_.size() + tail.size() - i - 1));
        paragraphs_.insert(paragraphs_.end(), tail.begin() + qsizetype(i), tail.end());
        endInsertRows();
    }
    if (paragraphs_.size() != oldCount)
        emit countChanged();
}

void LiveTranscriptModel::setVolatileText(const QString& text)
{
    if (text == volatile_)
        return;
    const bool wasEmpty = volatile_.isEmpty();
    volatile_ = text;
    emit volatileTextChanged();
    // emptyText depends on this text too, so it is announced when the text appears or disappears,
    // not at each new word.
    if (wasEmpty != volatile_.isEmpty())
        emit emptyChanged();
    arrived();
}

void LiveTranscriptModel::setLive(bool live)
{
    if (live == live_)
        return;
    live_ = live;
    emit liveChanged();
    // live_ decides which of the two empty texts is given.
    emit emptyChanged();
}

QString LiveTranscriptModel::emptyText() const
{
    if (!paragraphs_.empty() || !volatile_.isEmpty())
        return {};
    // Whether the sound can be transcribed afterwards is for the recorder's notice to say.
    return live_ ? tr("开始说话或播放声音后，文字会出现在这里。") : tr("这次只录声音，没有实时文字。");
}

void LiveTranscriptModel::setFollowing(bool following)
{
    if (following == following_)
        return;
    // Turning this on does not scroll by itself; the next arrival does.
    following_ = following;
    emit followingChanged();
}

// Called after the rows and texts are updated, so the end the view scrolls to already includes the
// new content.
void LiveTranscriptModel::arrived()
{
    if (following_)
        emit scrollToEnd();
}
