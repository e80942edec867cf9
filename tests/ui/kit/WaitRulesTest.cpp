// The tests' own rule: a wait for a window names its limit. Qt's default of five seconds
// passes on a machine loaded to several times its cores, and the test then fails on the load.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The calls of QTest's window waits given the window alone.
QStringList waitsWithoutLimit(const QString& source)
{
    static const QRegularExpression wait(uR"(qWaitForWindow(Active|Exposed|Focused)\()"_s);
    QStringList out;
    for (auto it = wait.globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        // The match ends just past the opening bracket, so the scan starts one level deep and
        // stops once that bracket closes, or at the end of the text if it never does.
        int depth = 1;
        bool limit = false;
        qsizetype i = m.capturedEnd();
        for (; i < source.size() && depth > 0; ++i) {
            const QChar c = source[i];
            // All three kinds of bracket count towards the depth, so in f(a, b) the comma sits at
            // depth 2 and isn't taken for the one before a limit.
            if (c == u'(' || c == u'[' || c == u'{')
                ++depth;
            else if (c == u')' || c == u']' || c == u'}')
                --depth;
            else if (c == u',' && depth == 1)
                limit = true;
        }
        // By now i is one past the closing bracket, so the excerpt is the whole call, as in
        // qWaitForWindowActive(window), without the QTest:: before it.
        if (!limit)
            out << source.mid(m.capturedStart(), i - m.capturedStart());
    }
    return out;
}

}  // namespace

TEST(WaitRules, AWindowWaitWithoutItsLimitIsFound)
{
    const struct {
        const char* code;
        int found;
    } cases[] = {
        {"ASSERT_TRUE(QTest::qWaitForWindowActive(window));", 1},
        {"ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));", 1},
        {"EXPECT_TRUE(QTest::qWaitForWindowActive(f(a, b)));", 1},
        {"ASSERT_TRUE(QTest::qWaitForWindowActive(window, 30'000));", 0},
        {"ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get(), limit));", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(waitsWithoutLimit(QString::fromUtf8(c.code)).size(), c.found) << c.code;
}

TEST(WaitRules, EveryWindowWaitInTheTestsNamesItsLimit)
{
    QStringList bare;
    int read = 0;
    for (QDirIterator it(QStringLiteral(ORLATCH_TESTS_DIR), {u"*.cpp"_s, u"*.h"_s}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        ++read;
        // Three of the sample calls above have no limit and would be reported here; the file still
        // counts as read.
        if (file.fileName().endsWith(u"/WaitRulesTest.cpp"_s))
            continue;
        for (const QString& call : waitsWithoutLimit(QString::fromUtf8(file.readAll())))
            bare << file.fileName() + u": "_s + call;
    }
    // With a wrong folder the loop reads nothing and bare stays empty, so the check below would
    // pass on its own.
    EXPECT_GT(read, 100) << "the tests were not found under " << ORLATCH_TESTS_DIR;
    EXPECT_TRUE(bare.isEmpty()) << bare.join(u'\n').toStdString();
}
