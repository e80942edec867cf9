#include "summary/PromptText.h"

#include <QFile>
#include <QHash>

#include <mutex>

using namespace Qt::StringLiterals;

namespace PromptText {

const QString& text(const QString& name)
{
    static std::mutex lock;
    static QHash<QString, QString> cache;
    const std::lock_guard guard(lock);
    if (const auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    QFile file(u":/prompts/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("prompt text %s is not built in", qPrintable(name));
    return *cache.insert(name, QString::fromUtf8(file.readAll()));
}

QString fill(const QString& pattern, std::initializer_list<std::pair<QString, QString>> values)
{
    QString out;
    out.reserve(pattern.size());
    qsizetype i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == u'{') {
            const qsizetype close = pattern.indexOf(u'}', i + 1);
            if (close > i) {
                const QStringView key = QStringView(pattern).mid(i + 1, close - i - 1);
                const auto value = std::find_if(values.begin(), values.end(),
                                                [&](const auto& v) { return v.first == key; });
                if (value != values.end()) {
                    out += value->second;
                    i = close + 1;
                    continue;
                }
            }
        }
        out += pattern[i];
        ++i;
    }
    return out;
}

}  // namespace PromptText
