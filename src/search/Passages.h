#pragma once

#include <QString>

#include <optional>
#include <vector>

// One transcript line of a passage: its paragraph's start and the line as it went in.
struct PassageLine {
    double start = 0;
    QString text;
    bool operator==(const PassageLine&) const = default;
};

// A run of consecutive paragraphs of about a minute.
struct TextPassage {
    double start = 0;
    double end = 0;  // the greatest end among its paragraphs
    std::vector<PassageLine> lines;

    QString text() const;  // the lines joined by single spaces
    bool operator==(const TextPassage&) const = default;
};

namespace Passages {

inline constexpr double maxSeconds = 60.0;
inline constexpr int maxSize = 400;

// Each CJK code point counts 1, each run of other letters, marks and digits counts 2.
int size(const QString& text);

// Cuts paragraphs, given in order, into passages: blank ones are skipped, and a
// passage closes after the paragraph that makes it span 60 s or reach 400 units.
// A paragraph with a speaker starts its line with "<speaker>: " when it opens a
// passage or follows another speaker (or none).
class Cutter {
public:
    void add(double start, double end, const QString& text, const std::optional<QString>& speaker = std::nullopt);
    std::vector<TextPassage> finish();

private:
    std::vector<TextPassage> out_;
    std::optional<TextPassage> open_;
    int units_ = 0;
    std::optional<QString> lastSpeaker_;
};

}  // namespace Passages
