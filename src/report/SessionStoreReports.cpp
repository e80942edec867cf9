// The recordings library's reader and writer of report.json. They live with the
// report's codec so that the library itself needs none of the report's records.

#include "library/SessionStore.h"

#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "base/JsonFile.h"
#include "report/ReportCoding.h"

using namespace Qt::StringLiterals;

std::optional<Report> SessionStore::report(const QString& id) const
{
    if (!isValidId(id))
        return std::nullopt;
    const auto bytes = JsonFile::readBytes(file(u"report.json"_s, id));
    auto report = bytes ? ReportCoding::decode(*bytes) : std::nullopt;
    if (report)
        ReportCoding::settleChapterIds(report->chapters);
    return report;
}

void SessionStore::saveReport(const Report& report, const QString& id) const
{
    const QString path = file(u"report.json"_s, id);
    QByteArray bytes;
    try {
        bytes = ReportCoding::encode(report);
    } catch (const Json::EncodingError& e) {
        throw SessionStoreError(SessionStoreError::Case::notSaved, QString::fromUtf8(e.what()));
    }
    try {
        AtomicFile::write(path, bytes);
    } catch (const FileError& e) {
        throw SessionStoreError(SessionStoreError::Case::notSaved, e.reason());
    }
}
