#include "library/ReportPage.h"
#include "support/TempHome.h"

#include <QDir>

#include "support/Testing.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray page(const QByteArray& style, qsizetype paddingBefore = 0)
{
    return "<!doctype html>\n<html><head><meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width\">\n"
           "<meta name=\"generator\" content=\"Orlatch\">\n"
           + QByteArray(paddingBefore, ' ') + style + "\n<style>body{}</style></head><body></body></html>\n";
}

}  // namespace

TEST(ReportPage, StyleMarker)
{
    TempHome home;
    EXPECT_EQ(reportStyleTag(), uR"(<meta name="orlatch-style" content="a7">)"_s);
    const std::pair<QByteArray, bool> cases[] = {
        {page(R"(<meta name="orlatch-style" content="a7">)"), true},
        {page(R"(<meta name="orlatch-style" content="a6">)"), false},  // texts not yet isolated
        {page(R"(<meta name="orlatch-style" content="a70">)"), false},
        {page(R"(<meta name="orlatch-style"  content="a7">)"), false},  // other spacing
        {page(R"(<meta NAME="orlatch-style" CONTENT="a7">)"), false},  // upper-case attribute names
        {page(R"(<meta name='orlatch-style' content='a7'>)"), false},
        {page("<style>/* no marker */</style>"), false},
        {page(R"(<meta name="orlatch-style" content="a7">)", 2048), false},  // after the first 2048 bytes
    };
    for (const auto& [bytes, passes] : cases) {
        const QString path = home.path(u"page.html"_s);
        writeFile(path, bytes);
        EXPECT_EQ(hasCurrentReportStyle(path), passes) << bytes.toStdString();
    }

    // A marker that ends at byte 2048 still counts, even when a character is cut right after it.
    const QByteArray marker = R"(name="orlatch-style" content="a7")";
    const QByteArray edge = QByteArray(2048 - marker.size(), 'x') + marker + "\xE4\xB8\xAD";
    writeFile(home.path(u"edge.html"_s), edge);
    EXPECT_TRUE(hasCurrentReportStyle(home.path(u"edge.html"_s)));
    writeFile(home.path(u"cut.html"_s), QByteArray(2047 - marker.size(), 'x') + "\xE4" + marker);
    EXPECT_TRUE(hasCurrentReportStyle(home.path(u"cut.html"_s)));  // invalid bytes become one character

    EXPECT_FALSE(hasCurrentReportStyle(home.path(u"missing.html"_s)));
    QDir().mkpath(home.path(u"folder.html"_s));  // cannot be read as a file
    EXPECT_FALSE(hasCurrentReportStyle(home.path(u"folder.html"_s)));
}

TEST(ReportPage, RecognisedByNameAndGeneratorTag)
{
    TempHome home;
    const QByteArray current = R"(<meta name="generator" content="Orlatch">)";
    const QByteArray earlier = R"(<meta name="generator" content="Kest">)";
    const struct {
        QString name;
        QByteArray bytes;
        bool isPage;
    } cases[] = {
        {u"a.html"_s, page(""), true},
        {u"b.HTML"_s, "<html><head>" + earlier + "</head></html>", true},
        {u"notes.html"_s, "<html><head><title>mine</title></head></html>", false},
        {u"page.htm"_s, page(""), false},
        {u"page.html.txt"_s, page(""), false},
        {u"late.html"_s, QByteArray(4096 - current.size() + 1, ' ') + current, false},
        {u"edge.html"_s, QByteArray(4096 - current.size(), ' ') + current, true},
        {u"bad.html"_s, "\xFF\xFE<head>" + current, true},  // invalid UTF-8 before the tag
        {u"other.html"_s, R"(<meta name="generator" content="Other">)", false},
    };
    for (const auto& c : cases) {
        writeFile(home.path(c.name), c.bytes);
        EXPECT_EQ(ReportPage::isReportPage(home.path(c.name)), c.isPage) << c.name.toStdString();
    }
    EXPECT_FALSE(ReportPage::isReportPage(home.path(u"missing.html"_s)));
}
