#pragma once

#include <QString>

// How a name a person or a model set is shown among the app's own words: the one
// place that keeps its direction marks from turning what is around it, or itself,
// around ("Report " U+202E "gnp.exe draft" would read "Report tfard exe.png"). Used by the
// view models for texts they put together and, through the kit's Names, by views.
namespace ShownNames {

// The name in a text of its own: a direction override in it (U+202D, U+202E) is
// closed at once, so that its characters read in the order they were typed.
// Nothing else changes; the name itself is never rewritten on disk.
QString alone(const QString& name);

// The name inside a line of ours: as alone(), between FIRST STRONG ISOLATE and
// POP DIRECTIONAL ISOLATE, isolates left open in it closed and stray closings
// dropped, so that its direction ends where it ends.
QString inLine(const QString& name);

// The same cut to `limit` user-perceived characters with "…" at the end and on one
// line: for a line that others draw and cut nowhere (a desktop notification).
QString inLine(const QString& name, qsizetype limit);

}  // namespace ShownNames
