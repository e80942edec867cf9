#pragma once

// TEMPORARY: the canary texts of the tests' shared canary library, copied here until that
// library lands in tests/support; then this file goes and Fuzz::canaries() returns the
// shared list, so that every harness's seeds follow it from that one place.

#include <QString>
#include <QStringList>

namespace FuzzCanaries {

inline QStringList texts()
{
    QString cjk;
    for (int i = 0; i < 300; ++i)
        cjk += QChar(0x4E00 + (i * 37) % 0x5000);
    return {
        QStringLiteral("<b>x</b><img src=x onerror=alert(1)>"),
        QStringLiteral("<img src=http://127.0.0.1:9/x>"),
        QStringLiteral("{{7*7}}"),
        QStringLiteral("Report \u202Egnp.exe draft"),
        cjk,
        QStringLiteral("two\nlines"),
        QStringLiteral("a\ttab"),
        QStringLiteral("\uFEFFmarked"),
        QStringLiteral("emoji \U0001F600\U0001F469\u200D\U0001F4BB"),
    };
}

}  // namespace FuzzCanaries
