#pragma once

#include <QString>

#include <string>
#include <unordered_map>

namespace Slides {

// How often each ordered pair of adjacent Unicode scalars occurs in a text, white space left
// out. Case and accents count.
struct Pairs {
    // Keys of two scalars; a text of a single scalar has that one scalar as its only key.
    std::unordered_map<std::u32string, int> counts;
    int total = 0;

    bool operator==(const Pairs&) const = default;
};

Pairs pairs(const QString& text);
// 0 to 1: how many pairs two profiles share. 0 when either is empty or when their
// totals differ so much that twice the smaller over the sum is below 0.7.
double similarity(const Pairs& a, const Pairs& b);
// True when both texts hold at least 12 scalars besides white space and their
// profiles are at least 0.9 similar: short or empty texts never count as the same.
bool isSameText(const QString& a, const QString& b);

// "0007_01-02-05.jpg": the running number (from 1) and the time's total hours,
// minutes and seconds, taken down to whole seconds, negative times as 0.
QString fileName(int index, double time);
// Whether a name has exactly the form fileName writes; only such names from
// slides.json ever become a path.
bool isFileName(const QString& name);

}  // namespace Slides
