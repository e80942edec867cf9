#pragma once

#include "library/TranscriptSegment.h"

#include <QString>

#include <optional>
#include <vector>

// The scrub strip's arithmetic: times and positions along a strip of `width`
// points for a recording of `duration` seconds, snapping to marks, and what
// was said at a time. Pure functions.
namespace Scrub {

inline constexpr double snapDistance = 5;  // points
inline constexpr int saidLimit = 40;       // user-perceived characters
inline constexpr double saidReach = 8;     // seconds after a segment's end it still counts

// duration × clamp(x ÷ width, 0, 1); 0 unless the width and the duration are positive and x is finite.
double time(double x, double width, double duration);
// clamp(time ÷ duration, 0, 1); 0 unless the duration is positive and the time finite.
double fraction(double time, double duration);
// Of `times`, the one whose place is nearest x and at most `within` points from it; the earlier on a tie.
std::optional<double> nearest(const std::vector<double>& times, double x, double width, double duration,
                              double within);
// The text of the last segment starting at or before t, when t is less than saidReach past its end.
std::optional<QString> said(const std::vector<TranscriptSegment>& segments, double t, int limit = saidLimit);
// Trimmed; over `limit` characters its first `limit` (spaces trimmed) and "…".
QString preview(const QString& text, int limit = saidLimit);

}  // namespace Scrub
