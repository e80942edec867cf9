#include "search/TermCounts.h"

#include "search/Tokens.h"

#include <algorithm>

TermCounts TermCounts::of(const QString& text)
{
    std::vector<quint64> keys;
    Tokens::forEachToken(text, [&](const QString& t) { keys.push_back(key(t)); });
    std::sort(keys.begin(), keys.end());
    TermCounts out;
    out.length = int(keys.size());
    for (const quint64 k : keys) {
        if (!out.tokens.empty() && out.tokens.back() == k) {
            ++out.counts.back();
        } else {
            out.tokens.push_back(k);
            out.counts.push_back(1);
        }
    }
    out.tokens.shrink_to_fit();
    out.counts.shrink_to_fit();
    return out;
}

quint64 TermCounts::key(const QString& token)
{
    // Keys outlive the process (index files keep them), so no library hash, whose
    // results may change with each run or version: the UTF-16 units, four at a time,
    // multiplied and folded, then the last mix of MurmurHash3.
    const auto mix = [](quint64 h, quint64 w) {
        h ^= w * 0x87c37b91114253d5ULL;
        h = (h << 31) | (h >> 33);
        return h * 0x4cf5ad432745937fULL + 0x52dce729ULL;
    };
    const char16_t* p = reinterpret_cast<const char16_t*>(token.utf16());
    size_t n = size_t(token.size());
    quint64 h = 0x9e3779b97f4a7c15ULL ^ quint64(n);
    for (; n >= 4; n -= 4, p += 4)
        h = mix(h, quint64(p[0]) | quint64(p[1]) << 16 | quint64(p[2]) << 32 | quint64(p[3]) << 48);
    quint64 last = 0;
    for (size_t i = 0; i < n; ++i)
        last |= quint64(p[i]) << (16 * i);
    h = mix(h, last);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}

int TermCounts::count(quint64 token) const
{
    const auto it = std::lower_bound(tokens.begin(), tokens.end(), token);
    return it != tokens.end() && *it == token ? int(counts[size_t(it - tokens.begin())]) : 0;
}
