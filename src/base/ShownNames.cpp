#include "base/ShownNames.h"

#include "base/Graphemes.h"
#include "base/TextLines.h"

#include <algorithm>

namespace {

constexpr char16_t leftToRightOverride = 0x202D;
constexpr char16_t rightToLeftOverride = 0x202E;
constexpr char16_t popDirectionalFormatting = 0x202C;
constexpr char16_t leftToRightIsolate = 0x2066;
constexpr char16_t rightToLeftIsolate = 0x2067;
constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

}  // namespace

QString ShownNames::alone(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        out.append(c);
        if (c == leftToRightOverride || c == rightToLeftOverride)
            out.append(QChar(popDirectionalFormatting));
    }
    return out;
}

QString ShownNames::inLine(const QString& name)
{
    QString out = QString(QChar(firstStrongIsolate));
    int open = 0;
    for (const QChar c : alone(name)) {
        if (c == leftToRightIsolate || c == rightToLeftIsolate || c == firstStrongIsolate) {
            ++open;
        } else if (c == popDirectionalIsolate) {
            if (open == 0)
                continue;
            --open;
        }
        out.append(c);
    }
    out.append(QString(open + 1, QChar(popDirectionalIsolate)));
    return out;
}

QString ShownNames::inLine(const QString& name, qsizetype limit)
{
    QString line = name;
    for (QChar& c : line)
        if (isLineBreak(c) || c == u'\t')
            c = u' ';
    if (Graphemes::count(line) > limit)
        line = Graphemes::prefix(line, std::max<qsizetype>(0, limit - 1)) + QChar(0x2026);
    return inLine(line);
}
