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

}  // namespace Slides
