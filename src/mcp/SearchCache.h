#pragma once

#include "search/TermCounts.h"
#include "mcp/Library.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// The token counts of each recording's search documents (title + passage, and
// title + notes), kept for as long as the reader serves the same decoded file, so
// that a search over an unchanged library does not tokenize it all again. The
// ranking itself is still computed afresh for every call.
class SearchCache {
public:
    struct Recording {
        std::vector<TermCounts> passages;  // one per passage of Passages::make, in order
        std::optional<TermCounts> notes;   // when the notes are present and not empty
    };

    const Recording& of(const Library::File& file);
    // Drops what belongs to files the reader no longer serves.
    void keepOnly(const std::vector<Library::File>& files);

private:
    struct Entry {
        Library::File file;  // holds the file, so its address stays its own
        Recording recording;
    };

    std::unordered_map<const AIReadFile*, Entry> entries_;
};
