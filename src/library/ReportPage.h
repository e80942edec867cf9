#pragma once

#include <QString>

// The self-contained web page of a recording's report, as the library sees it:
// how a page is recognised among the HTML files of a recording folder, and
// whether its inline style is the current one.
namespace ReportPage {

// In the head of every page the app writes; the earlier product wrote the second one.
inline const QString generatorTag = QStringLiteral(R"(<meta name="generator" content="Orlatch">)");
inline const QString earlierGeneratorTag = QStringLiteral(R"(<meta name="generator" content="Kest">)");
// Only this much of a file is read to recognise a page, however large it is.
inline constexpr qint64 generatorWindow = 4096;

// A name ending in ".html" (any case) and a generator tag in the first 4096 bytes.
bool isReportPage(const QString& path);

}  // namespace ReportPage

// The version of the pages' inline style; the page generator writes
// reportStyleTag() right after the charset, viewport and generator tags.
inline const QString reportStyleVersion = QStringLiteral("a7");
QString reportStyleTag();  // <meta name="orlatch-style" content="a7">
inline constexpr qint64 reportStyleWindow = 2048;

// The page carries the current style marker in its first 2048 bytes. Every
// failure gives false, so that the caller writes the page again.
bool hasCurrentReportStyle(const QString& path);
