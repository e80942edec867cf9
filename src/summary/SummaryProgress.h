#pragma once

#include <QtGlobal>

// What the summarizer reports while it works: how far the part-by-part notes
// have come, how much the model has reasoned, or that the summary is being written.
struct SummaryProgress {
    enum class Kind { part, thinking, writing };
    Kind kind = Kind::writing;
    int done = 0;           // part: parts done so far
    int total = 0;          // part: number of parts
    qint64 characters = 0;  // thinking: reasoning characters so far

    static SummaryProgress part(int done, int total) { return {Kind::part, done, total, 0}; }
    static SummaryProgress thinking(qint64 characters) { return {Kind::thinking, 0, 0, characters}; }
    static SummaryProgress writing() { return {Kind::writing, 0, 0, 0}; }
    bool operator==(const SummaryProgress&) const = default;
};
