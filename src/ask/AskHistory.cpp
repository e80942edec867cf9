#include "ask/AskJobs.h"

#include <QDateTime>
#include <QFile>

using namespace Qt::StringLiterals;

namespace AskHistory {

void append(const QString& path, const AskEntry& entry, const std::function<void(const std::vector<AskEntry>&)>& write)
{
    std::vector<AskEntry> entries;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        file.close();
        bool damaged = false;
        entries = AskEntry::listFromJson(bytes, &damaged);
        if (damaged) {
            const QString aside = path + u".unreadable-"_s
                                  + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
            // Without its copy the damaged file stays as it is, and so does the answer's loss:
            // better than overwriting what cannot be read.
            if (!QFile::exists(aside) && !QFile::copy(path, aside))
                return;
        }
    }
    entries.push_back(entry);
    write(entries);
}

}  // namespace AskHistory
