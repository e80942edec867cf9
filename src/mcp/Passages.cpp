#include "mcp/Passages.h"

#include "search/Tokens.h"

#include <QSet>

namespace Passages {

std::vector<TextPassage> cut(const AIReadFile& file)
{
    Cutter cutter;
    for (const AIReadParagraph& p : file.paragraphs)
        cutter.add(p.start, p.end, p.text, p.speaker);
    return cutter.finish();
}

std::vector<Passage> make(const AIReadFile& file)
{
    std::vector<Passage> out;
    for (const TextPassage& p : cut(file)) {
        Passage passage{file.id, p.start, p.end, p.text(), {}};
        passage.lines.reserve(p.lines.size());
        for (const PassageLine& line : p.lines)
            passage.lines.emplace_back(line.start, line.text);
        out.push_back(std::move(passage));
    }
    return out;
}

}  // namespace Passages

double Passage::hitTime(const QString& query) const
{
    const QStringList wanted = Tokens::tokens(query);
    const QSet<QString> set(wanted.begin(), wanted.end());
    if (set.isEmpty())
        return start;
    for (const auto& [lineStart, line] : lines) {
        bool found = false;
        Tokens::forEachToken(line, [&](const QString& t) { found = found || set.contains(t); });
        if (found)
            return lineStart;
    }
    return start;
}
