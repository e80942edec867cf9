#include "summary/PromptText.h"

#include <QDir>
#include <QFile>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

// This binary adds a handful of texts under :/prompts (see CMakeLists.txt), as a
// release with more prompts would: a text held from before must not move while
// the others are read.
TEST(PromptText, AHeldTextStaysPutWhileEveryOtherIsRead)
{
    const QString& held = PromptText::text(u"rules-zh.txt"_s);
    const QString* const where = &held;
    const QStringList names = QDir(u":/prompts"_s).entryList(QDir::Files);
    ASSERT_GT(names.size(), 48);  // enough that a growing QHash moves its entries
    for (const QString& name : names)
        PromptText::text(name);

    ASSERT_EQ(&PromptText::text(u"rules-zh.txt"_s), where);
    QFile file(u":/prompts/rules-zh.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(held, QString::fromUtf8(file.readAll()));
    EXPECT_EQ(PromptText::text(u"test-extra-3.txt"_s), u"extra 3\n"_s);
}
