#include "search/TermCounts.h"

#include "search/Tokens.h"

#include <QHash>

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
    return quint64(qHash(QStringView(token), size_t(0x9e3779b97f4a7c15ULL)));
}

int TermCounts::count(quint64 token) const
{
    const auto it = std::lower_bound(tokens.begin(), tokens.end(), token);
    return it != tokens.end() && *it == token ? int(counts[size_t(it - tokens.begin())]) : 0;
}
