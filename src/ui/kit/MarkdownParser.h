#pragma once

#include <QString>

#include <vector>

// The line-based Markdown subset of summaries, notes and answers: one block a
// non-empty line, and inside each block emphasis, strong, code, strike-through
// and links. Raw HTML is never interpreted: it stays literal text.
namespace MarkdownParser {

enum class Kind { H1, H2, H3, Bullet, Todo, Quote, Paragraph, Rule };

struct Block {
    Kind kind = Kind::Paragraph;
    QString text;
    int level = 0;      // bullets: the indent level
    bool done = false;  // to-do rows
    bool operator==(const Block&) const = default;
};

// With `hideTitle` the first level-1 heading is left out.
std::vector<Block> parse(const QString& text, bool hideTitle);

// One stretch of inline text in one style.
struct Run {
    QString text;
    bool strong = false;
    bool emphasis = false;
    bool code = false;
    bool strike = false;
    QString link;  // the target when the stretch is a link
    bool operator==(const Run&) const = default;
};

// A block's text with bracketed times linked ("[1:02:03]" → "kest-seek:3723")
// and its inline Markdown resolved into runs; neighbouring runs differ in style.
std::vector<Run> inlineRuns(const QString& blockText);
// The same without linking the times.
std::vector<Run> parseInline(const QString& text);

QString kindName(Kind kind);  // "h1" … "rule"

}  // namespace MarkdownParser
