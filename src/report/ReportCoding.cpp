/*
 * Turns a Report into JSON bytes and back, gives chapters usable ids and hashes text. encode and
 * decode go through Report's own toJson and fromJson; settleChapterIds edits a chapter list in
 * place, and contentDigest depends on none of them.
 */
#include "report/ReportCoding.h"

#include "base/Json.h"
#include "base/JsonReader.h"
#include "library/TranscriptTime.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ReportCoding {

QByteArray encode(const Report& report)
{
    const Json::Format format{.pretty = true, .keys = Json::Keys::sorted, .slashes = Json::Slashes::plain};
    return Json::write(report.toJson(), format);
}

void settleChapterIds(std::vector<ReportChapter>& chapters)
{
    // Uses \z because $ would also accept an id with a trailing line break.
    static const QRegularExpression valid(u"\\As[0-9]+\\z"_s);
    QSet<QString> taken;
    std::vector<bool> keep(chapters.size(), false);
    // Reserves the good ids of the whole list first, so a new id cannot collide with a later
    // chapter's. The ids s2, x, s2 become s2, s3, s4.
    for (size_t i = 0; i < chapters.size(); ++i)
        if (valid.match(chapters[i].id).hasMatch() && !taken.contains(chapters[i].id)) {
            taken.insert(chapters[i].id);
            keep[i] = true;
        }
    qsizetype next = 1;
    for (size_t i = 0; i < chapters.size(); ++i) {
        if (keep[i])
            continue;
        next = std::max(next, qsizetype(i) + 1);
        while (taken.contains(u"s"_s + QString::number(next)))
            ++next;
        chapters[i].id = u"s"_s + QString::number(next);
        taken.insert(chapters[i].id);
    }
}

std::optional<Report> decode(const QByteArray& bytes)
{
    try {
        Report report = Report::fromJson(Json::parseObject(bytes));
        // A damaged or hand-edited length must not reach the page's arithmetic.
        report.duration = std::isfinite(report.duration) ? std::clamp(report.duration, 0.0, Transcript::oneYear) : 0;
        return report;
    } catch (const Json::DecodeError&) {
        return std::nullopt;
    }
}

}  // namespace ReportCoding

QString contentDigest(const QString& text)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char c : text.toUtf8()) {
        // Without the cast, bytes from 0x80 up would be sign-extended where char is signed, and
        // the digest would depend on the platform.
        hash ^= quint64(static_cast<unsigned char>(c));
        hash *= 0x100000001b3ULL;
    }
    return QString::number(hash, 16);
}
