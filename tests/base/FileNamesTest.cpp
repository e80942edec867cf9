#include "base/AtomicFile.h"
#include "base/FileNames.h"

#include "support/Testing.h"

using namespace Qt::StringLiterals;

TEST(FileNames, ALongNameLosesWholeCharactersAtTheEndOfItsHead)
{
    const QString family = u"👨‍👩‍👧‍👦"_s;  // 25 bytes, one character
    struct Case {
        QString head, tail, fitted;
    };
    const qsizetype room = FileNames::maxBytes - AtomicFile::temporaryNameBytes;  // 217 bytes
    const Case cases[] = {
        {u"周会"_s, u".md"_s, u"周会.md"_s},
        {QString(300, u'x'), u".html"_s, QString(room - 5, u'x') + u".html"_s},
        // Three bytes each: 71 fit beside ".md" (216 bytes), a 72nd would not.
        {QString(100, u'长'), u".md"_s, QString(71, u'长') + u".md"_s},
        {QString(100, u'长'), u" 2025-05-01 1403.html"_s, QString(65, u'长') + u" 2025-05-01 1403.html"_s},
        // A character of many scalars goes whole or not at all.
        {QString(64, u'长') + family + u"尾"_s, u".md"_s, QString(64, u'长') + u".md"_s},
        {QString(63, u'长') + family + u"尾"_s, u".md"_s, QString(63, u'长') + family + u".md"_s},
        // The cut leaves no space or tab at the end of the head.
        {QString(71, u'长') + u"  \t更多"_s, u".md"_s, QString(71, u'长') + u".md"_s},
        {QString(), u".md"_s, u".md"_s},
        // Bidi controls never reach a name: one that reads "gpj.exe" would be stored as "exe.jpg".
        {u"周会\u202Egpj.exe\u202C \u2066a\u2069\u202A\u202B\u202D\u2067\u2068"_s, u".md"_s, u"周会gpj.exe a.md"_s},
    };
    for (const Case& c : cases) {
        const QString fitted = FileNames::fitted(c.head, c.tail);
        EXPECT_EQ(fitted, c.fitted) << c.head.toStdString();
        EXPECT_LE(fitted.toUtf8().size() + AtomicFile::temporaryNameBytes, FileNames::maxBytes);
        EXPECT_EQ(FileNames::fittedHead(c.head, c.tail.toUtf8().size()) + c.tail, fitted);
    }
}
