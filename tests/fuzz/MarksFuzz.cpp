// marks.json, the moments marked while recording: the store's reader and writer.
#include "Library.h"

using namespace Qt::StringLiterals;
using namespace FuzzLibrary;

void Fuzz::one(QByteArrayView data)
{
    // Input that is not JSON ends here, before any file is written.
    if (!isJson(data))
        return;
    const QString file = put(u"marks.json"_s, data);
    roundTrip(
        file, [] { return std::optional(store().marks(id)); },
        [](const std::vector<Mark>& marks) { store().saveMarks(marks, id); });
}

void Fuzz::seeds(Seeds& out)
{
    std::vector<Mark> marks;
    const MarkKind kinds[] = {MarkKind::key, MarkKind::quote, MarkKind::lookup, MarkKind::question};
    int n = 0;
    for (const QString& note : canaries()) {
        // Adding n keeps times distinct once the five base values repeat: for n = 7 it is 12.25 +
        // 7 = 19.25.
        Mark mark{times[n % 5] + n, note, std::nullopt};
        // Every fifth mark keeps no kind, so seeds cover that form too.
        if (n % 5 != 4)
            mark.kind = kinds[n % 4];
        marks.push_back(mark);
        ++n;
    }
    store().saveMarks(marks, id);
    out.addFile(store().marksURL(id));
}
