#pragma once

#include "library/TranscriptParagraph.h"
#include "library/TranscriptSegment.h"

#include <QAbstractListModel>
#include <QString>

#include <vector>

// The live transcript as a list of timed paragraphs. New final segments only
// ever append rows or change the last one, so the rows the user selected in or
// scrolled to stay where they are while text arrives. The paragraphs always
// equal Transcript::paragraphs() of the segments given.
class LiveTranscriptModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString volatileText READ volatileText NOTIFY volatileTextChanged)
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool following READ following WRITE setFollowing NOTIFY followingChanged)

public:
    enum Role { StartRole = Qt::UserRole + 1, ClockRole, TextRole };

    explicit LiveTranscriptModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The recorder's final segments, in its order. Appended segments touch only
    // the tail; anything else (a new recording) replaces the list.
    void setSegments(const std::vector<TranscriptSegment>& segments);
    void setVolatileText(const QString& text);
    void setLive(bool live);

    const std::vector<TranscriptParagraph>& paragraphs() const { return paragraphs_; }
    const QString& volatileText() const { return volatile_; }
    bool live() const { return live_; }
    // Only while there is nothing to show: what appears in place of the text.
    QString emptyText() const;

    // The view keeps the end in sight while this holds; the user scrolling away
    // clears it and scrolling back to the end sets it again.
    bool following() const { return following_; }
    void setFollowing(bool following);

signals:
    void volatileTextChanged();
    void liveChanged();
    void emptyChanged();
    void countChanged();
    void followingChanged();
    // Text arrived while following: the view scrolls its end into sight.
    void scrollToEnd();

private:
    void replaceFrom(size_t row, std::vector<TranscriptParagraph> tail);
    void arrived();

    std::vector<TranscriptSegment> segments_;
    std::vector<TranscriptParagraph> paragraphs_;
    size_t lastStartsAt_ = 0;  // index in segments_ of the last paragraph's first segment
    QString volatile_;
    bool live_ = true;
    bool following_ = true;
};
