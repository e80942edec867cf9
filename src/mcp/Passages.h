#pragma once

#include "aitools/AIReadFile.h"
#include "search/Passages.h"

#include <QString>

#include <utility>
#include <vector>

// One searchable stretch of a recording: consecutive paragraphs of about a minute.
// A passage of a recording's AI notes has start and end -1 and no lines.
struct Passage {
    QString recording;
    double start = 0;
    double end = 0;
    QString text;  // the lines joined by single spaces
    std::vector<std::pair<double, QString>> lines;  // (paragraph start, line as it went into text)

    bool operator==(const Passage& o) const
    {
        return recording == o.recording && start == o.start && end == o.end && text == o.text;
    }

    bool isNotes() const { return start < 0; }
    // The start of the first line sharing a token with the query, else the passage start.
    double hitTime(const QString& query) const;
};

namespace Passages {

// The file's paragraphs cut into passages, in paragraph order, each line with its speaker.
std::vector<TextPassage> cut(const AIReadFile& file);
// The same as the search tool's passages of the file.
std::vector<Passage> make(const AIReadFile& file);

}  // namespace Passages
