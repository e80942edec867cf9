#pragma once

// The editor review: a compact skeleton of a finished report for the model, the
// edits it answers with, and the edits applied where they are well-formed.

#include "report/Report.h"

#include <QString>

#include <optional>
#include <vector>

struct ReportEdit {
    QString op;
    std::optional<qint64> chapter;  // from 1
    std::optional<qint64> block;    // from 1
    std::optional<qint64> index;    // from 1
    QString title;
    QString text;

    bool operator==(const ReportEdit&) const = default;
};

namespace ReportReview {

inline constexpr int maxEdits = 10;

QString skeleton(const Report& report);
std::vector<ReportEdit> edits(const QString& reply);
// Non-drop edits in reply order, then drops from the back; an edit given twice counts once.
Report apply(const std::vector<ReportEdit>& edits, const Report& report);

}  // namespace ReportReview
