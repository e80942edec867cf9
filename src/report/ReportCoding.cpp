#include "report/ReportCoding.h"

#include "base/Json.h"
#include "base/JsonReader.h"

using namespace Qt::StringLiterals;

namespace ReportCoding {

QByteArray encode(const Report& report)
{
    const Json::Format format{.pretty = true, .keys = Json::Keys::sorted, .slashes = Json::Slashes::plain};
    return Json::write(report.toJson(), format);
}

std::optional<Report> decode(const QByteArray& bytes)
{
    try {
        return Report::fromJson(Json::parseObject(bytes));
    } catch (const Json::DecodeError&) {
        return std::nullopt;
    }
}

}  // namespace ReportCoding

QString contentDigest(const QString& text)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char c : text.toUtf8()) {
        hash ^= quint64(static_cast<unsigned char>(c));
        hash *= 0x100000001b3ULL;
    }
    return QString::number(hash, 16);
}
