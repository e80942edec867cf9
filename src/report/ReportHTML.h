#pragma once

// The report page: one self-contained HTML document (stylesheet and script
// inline, nothing fetched) for a recording's report, written beside the
// recording or uploaded to the share site. A pure function of its inputs.

#include "library/ReportPage.h"
#include "report/Report.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One user mark as the page shows it.
struct ReportMark {
    double time = 0;
    QString kind;     // the kind's Chinese label: "重点", "金句", "待查" or "疑问"
    QString note;     // may be empty
    QString context;  // the transcript words around the mark, may be empty

    bool operator==(const ReportMark&) const = default;
};

// Present only for a page that is shared.
struct ReportShare {
    QString site;                // the share site's base address, no trailing slash
    std::optional<QString> page; // the shared page's own address
};

namespace ReportHTML {

// The style marker the library reads back from stored pages.
inline const QString& styleVersion = reportStyleVersion;
// Where a shared page points when the given site is not a safe address.
inline const QString defaultShareSite = QStringLiteral("https://share.orlatch.app");
inline const QString supportAddress = QStringLiteral("support@orlatch.app");

using LinkFunction = std::function<QString(double seconds)>;

// The page text. Never fails.
QString page(const Report& report, std::vector<ReportMark> marks, const LinkFunction& link,
             const std::optional<ReportShare>& share);

// For attribute values and for the page's own texts.
QString escape(const QString& text);
// A text of the report as element content: escaped and isolated in a bdi
// element, so its direction (and any direction mark in it) stays inside it.
QString text(const QString& text);
// The same with ==words== as mark elements.
QString inlineText(const QString& text);
// A text of the report inside a text made of several (the calculator's formula):
// between FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE, not yet escaped.
QString isolated(const QString& text);
QString timeRange(double start, double end);
std::vector<double> axisTicks(double duration);
QString plainNumber(double value);
QString prettyNumber(double value);

// The fixed stylesheet and script of this style version.
const QString& stylesheet();
const QString& script();

// An address a page may carry: https, or http only to 127.0.0.1; without user
// info, query or fragment, its path segments percent-encoded, no trailing slash.
// Nothing for anything else.
std::optional<QString> checkedAddress(const QString& address);
// The record's own chapter id form: "s" and a number.
bool isChapterId(const QString& id);

}  // namespace ReportHTML
