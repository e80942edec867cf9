#include "library/SeriesGroups.h"

#include <algorithm>
#include <map>

namespace SeriesGroups {

std::optional<QString> normalizedName(const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;
    QString trimmed = name->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::vector<Group> groups(const std::vector<SessionMeta>& sessions)
{
    std::vector<Group> out;
    std::map<QString, size_t> index;
    for (const SessionMeta& meta : sessions) {
        const auto name = normalizedName(meta.series);
        if (!name)
            continue;
        const auto [it, added] = index.try_emplace(*name, out.size());
        if (added)
            out.push_back(Group{*name, {}});
        out[it->second].sessions.push_back(meta);
    }

    for (Group& group : out)
        std::stable_sort(group.sessions.begin(), group.sessions.end(),
                         [](const SessionMeta& a, const SessionMeta& b) {
                             // Equal creation times by id, so a recording's number in its series
                             // does not depend on the order the library happened to list them.
                             return a.createdAt != b.createdAt ? a.createdAt < b.createdAt : a.id < b.id;
                         });
    std::stable_sort(out.begin(), out.end(), [](const Group& a, const Group& b) {
        return a.sessions.back().createdAt > b.sessions.back().createdAt;
    });
    return out;
}

}  // namespace SeriesGroups
