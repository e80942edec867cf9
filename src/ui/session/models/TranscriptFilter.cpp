/*
 * Shows one of two views of the same source rows by testing a flag each row already carries, so
 * switching the view rebuilds nothing in the source. Row numbers here are proxy rows: lookups go
 * through the source and are mapped, and changes of the listed rows are passed on as countChanged.
 */
#include "ui/session/models/TranscriptFilter.h"

#include "ui/session/models/TranscriptRows.h"

TranscriptFilter::TranscriptFilter(TranscriptRows& rows, QObject* parent) : QSortFilterProxyModel(parent), rows_(rows)
{
    // A changed row is tested again: a paragraph entering or leaving the review moves alone.
    setDynamicSortFilter(true);
    setSourceModel(&rows);
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &TranscriptFilter::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &TranscriptFilter::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &TranscriptFilter::countChanged);
}

void TranscriptFilter::setOnlyMarks(bool on)
{
    if (on == onlyMarks_)
        return;
    onlyMarks_ = on;
    // The flag must be set before this call, which runs filterAcceptsRow() again for the rows.
    invalidateRowsFilter();
    emit onlyMarksChanged();
    emit countChanged();
}

bool TranscriptFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    const TranscriptRows::Row* row = rows_.row(sourceRow);
    return row && (onlyMarks_ ? row->inReview : row->inFull);
}

int TranscriptFilter::paragraphRow(double start) const
{
    const int source = rows_.paragraphRow(start);
    // A paragraph that is filtered out maps to an invalid index, whose row() is already -1.
    return source < 0 ? -1 : mapFromSource(rows_.index(source)).row();
}

std::vector<double> TranscriptFilter::paragraphStarts() const
{
    std::vector<double> out;
    for (int i = 0; i < rowCount(); ++i) {
        const TranscriptRows::Row* row = rows_.row(mapToSource(index(i, 0)).row());
        if (row && row->kind == TranscriptRows::Kind::paragraph)
            out.push_back(row->start);
    }
    return out;
}
