#pragma once

#include <QSortFilterProxyModel>

class TranscriptRows;

// The rows the transcript tab lists: those of the whole transcript, or, in the
// marks-only review, those of the paragraphs around the marks with the gap lines
// between them. A filter over the one set of rows, never a copy of them.
class TranscriptFilter : public QSortFilterProxyModel {
    Q_OBJECT
    Q_PROPERTY(bool onlyMarks READ onlyMarks NOTIFY onlyMarksChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit TranscriptFilter(TranscriptRows& rows, QObject* parent = nullptr);

    bool onlyMarks() const { return onlyMarks_; }
    void setOnlyMarks(bool on);
    int count() const { return rowCount(); }

    // The listed row of the paragraph starting at `start`; -1 when it is not listed.
    Q_INVOKABLE int paragraphRow(double start) const;
    // The paragraph starts of the listed paragraphs, in order.
    std::vector<double> paragraphStarts() const;

signals:
    void onlyMarksChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    TranscriptRows& rows_;
    bool onlyMarks_ = false;
};
