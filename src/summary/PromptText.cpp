/*
 * Loads the prompt resources into one constant map and fills their placeholders.
 */
#include "summary/PromptText.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace PromptText {

namespace {

// Every text read at once into a map that never changes afterwards, so the
// references handed out stay valid (a growing QHash moves its values).
QHash<QString, QString> readAll()
{
    QHash<QString, QString> texts;
    // Subdirectories are not searched, and the bare file name becomes the key.
    for (QDirIterator it(u":/prompts"_s, QDir::Files); it.hasNext();) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            qFatal("prompt text %s cannot be read", qPrintable(file.fileName()));
        texts.insert(it.fileName(), QString::fromUtf8(file.readAll()));
    }
    return texts;
}

}  // namespace

const QString& text(const QString& name)
{
    // The static is set up once, on the first call, and is const, so no later insertion can move
    // the values.
    static const QHash<QString, QString> texts = readAll();
    const auto it = texts.constFind(name);
    if (it == texts.constEnd())
        qFatal("prompt text %s is not built in", qPrintable(name));
    return *it;
}

QString fill(const QString& pattern, std::initializer_list<std::pair<QString, QString>> values)
{
    QString out;
    out.reserve(pattern.size());
    qsizetype i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == u'{') {
            const qsizetype close = pattern.indexOf(u'}', i + 1);
            // indexOf gives -1 without a closing brace, and the brace is then copied as plain
            // text.
            if (close > i) {
                const QStringView key = QStringView(pattern).mid(i + 1, close - i - 1);
                const auto value = std::find_if(values.begin(), values.end(),
                                                [&](const auto& v) { return v.first == key; });
                // For an unknown key only the "{" is copied and the scan goes on right behind it.
                // So "{a{n}}" with n = 5 becomes "{a5}": the key "a{n" is not found, but "{n}" is.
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
