#include "report/Report.h"

#include "base/Graphemes.h"
#include "base/JsonReader.h"
#include "library/Replace.h"
#include "library/TranscriptSegment.h"
#include "report/ReportCoding.h"
#include "report/ReportFields.h"

using namespace Qt::StringLiterals;

Json::Value ReportStat::toJson() const
{
    return Json::Object{{u"value"_s, value}, {u"label"_s, label}, {u"quote"_s, quote}};
}

ReportStat ReportStat::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    return {r.string(u"value"_s), r.string(u"label"_s), r.string(u"quote"_s)};
}

Json::Value ReportHighlight::toJson() const
{
    Json::Object o{{u"title"_s, title}, {u"text"_s, text}};
    Json::putIfPresent(o, u"time"_s, time);
    return o;
}

ReportHighlight ReportHighlight::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    return {r.string(u"title"_s), r.string(u"text"_s), r.optionalNumber(u"time"_s)};
}

Json::Value ReportTool::toJson() const
{
    Json::Object o{{u"name"_s, name}, {u"use"_s, use}};
    Json::putIfPresent(o, u"time"_s, time);
    return o;
}

ReportTool ReportTool::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    return {r.string(u"name"_s), r.string(u"use"_s), r.optionalNumber(u"time"_s)};
}

Json::Value ReportOpenPoint::toJson() const
{
    Json::Object o{{u"text"_s, text}};
    Json::putIfPresent(o, u"time"_s, time);
    return o;
}

ReportOpenPoint ReportOpenPoint::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    return {r.string(u"text"_s), r.optionalNumber(u"time"_s)};
}

Json::Value ReportCorrection::toJson() const { return Json::Object{{u"wrong"_s, wrong}, {u"right"_s, right}}; }

ReportCorrection ReportCorrection::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    return {r.string(u"wrong"_s), r.string(u"right"_s)};
}

Json::Value ReportEnding::toJson() const
{
    Json::Object o{{u"title"_s, title}, {u"points"_s, ReportFields::texts(points)}};
    Json::putIfPresent(o, u"time"_s, time);
    return o;
}

ReportEnding ReportEnding::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    return {r.string(u"title"_s), ReportFields::texts(r, u"points"_s), r.optionalNumber(u"time"_s)};
}

Json::Value Report::toJson() const
{
    Json::Object o;
    Json::put(o, u"navTitle"_s, navTitle);
    Json::put(o, u"title"_s, title);
    Json::put(o, u"lede"_s, lede);
    Json::put(o, u"occasion"_s, occasion);
    Json::put(o, u"tags"_s, ReportFields::texts(tags));
    Json::put(o, u"stats"_s, ReportFields::records(stats));
    Json::put(o, u"chapters"_s, ReportFields::records(chapters));
    if (qa)
        Json::put(o, u"qa"_s, qa->toJson());
    Json::put(o, u"takeaways"_s, ReportFields::texts(takeaways));
    Json::put(o, u"closing"_s, closing);
    Json::put(o, u"recordedAt"_s, Json::isoDate(recordedAt));
    Json::put(o, u"duration"_s, duration);
    Json::put(o, u"summaryDigest"_s, summaryDigest);
    Json::put(o, u"model"_s, model);
    Json::put(o, u"createdAt"_s, Json::isoDate(createdAt));
    Json::putIfPresent(o, u"version"_s, version);
    Json::putIfPresent(o, u"thesis"_s, thesis);
    if (notes)
        Json::put(o, u"notes"_s, ReportFields::texts(*notes));
    if (highlights)
        Json::put(o, u"highlights"_s, ReportFields::records(*highlights));
    if (tools)
        Json::put(o, u"tools"_s, ReportFields::records(*tools));
    if (openPoints)
        Json::put(o, u"openPoints"_s, ReportFields::records(*openPoints));
    if (corrections)
        Json::put(o, u"corrections"_s, ReportFields::records(*corrections));
    if (ending)
        Json::put(o, u"ending"_s, ending->toJson());
    Json::putIfPresent(o, u"language"_s, language);
    Json::putIfPresent(o, u"correctionsHandled"_s, correctionsHandled);
    return o;
}

Report Report::fromJson(const QJsonObject& o)
{
    const Json::Reader r(o);
    Report report;
    report.navTitle = r.string(u"navTitle"_s);
    report.title = r.string(u"title"_s);
    report.lede = r.string(u"lede"_s);
    report.occasion = r.string(u"occasion"_s);
    report.tags = ReportFields::texts(r, u"tags"_s);
    report.stats = ReportFields::records<ReportStat>(r, u"stats"_s);
    report.chapters = ReportFields::records<ReportChapter>(r, u"chapters"_s);
    if (const auto qa = r.optionalObject(u"qa"_s))
        report.qa = ReportQA::fromJson(*qa);
    report.takeaways = ReportFields::texts(r, u"takeaways"_s);
    report.closing = r.string(u"closing"_s);
    report.recordedAt = r.date(u"recordedAt"_s);
    report.duration = r.number(u"duration"_s);
    report.summaryDigest = r.string(u"summaryDigest"_s);
    report.model = r.string(u"model"_s);
    report.createdAt = r.date(u"createdAt"_s);
    report.version = r.optionalInteger(u"version"_s);
    report.thesis = r.optionalString(u"thesis"_s);
    report.notes = ReportFields::optionalTexts(r, u"notes"_s);
    report.highlights = ReportFields::optionalRecords<ReportHighlight>(r, u"highlights"_s);
    report.tools = ReportFields::optionalRecords<ReportTool>(r, u"tools"_s);
    report.openPoints = ReportFields::optionalRecords<ReportOpenPoint>(r, u"openPoints"_s);
    report.corrections = ReportFields::optionalRecords<ReportCorrection>(r, u"corrections"_s);
    if (const auto ending = r.optionalObject(u"ending"_s))
        report.ending = ReportEnding::fromJson(*ending);
    report.language = r.optionalString(u"language"_s);
    report.correctionsHandled = r.optionalBool(u"correctionsHandled"_s);
    return report;
}

const QSet<QString>& Report::untouchedKeys()
{
    static const QSet<QString> keys{u"id"_s,    u"recordedAt"_s, u"createdAt"_s, u"summaryDigest"_s, u"model"_s,
                                    u"kind"_s,  u"language"_s,   u"wrong"_s,     u"right"_s};
    return keys;
}

namespace {

using Transform = std::function<QString(const QString&)>;

Json::Value walked(const Json::Value& v, const QSet<QString>& keep, const Transform& transform)
{
    if (v.isString())
        return transform(v.toString());
    if (v.isArray()) {
        Json::Array a;
        a.reserve(v.toArray().size());
        for (const Json::Value& e : v.toArray())
            a.push_back(walked(e, keep, transform));
        return a;
    }
    if (v.isObject()) {
        Json::Object o;
        o.reserve(v.toObject().size());
        for (const Json::Member& m : v.toObject())
            o.push_back({m.key, keep.contains(m.key) ? m.value : walked(m.value, keep, transform)});
        return o;
    }
    return v;
}

}  // namespace

Report Report::mapTexts(const QSet<QString>& except, const std::function<QString(const QString&)>& transform) const
{
    try {
        const Json::Value tree = walked(toJson(), untouchedKeys() | except, transform);
        // Through the file's own reader, so a pass can never make a report that would not load.
        return ReportCoding::decode(Json::write(tree)).value_or(*this);
    } catch (const std::exception&) {
        return *this;
    }
}

Report Report::replacing(const QString& find, const QString& replacement) const
{
    if (Replace::variants(find).isEmpty())
        return *this;
    return mapTexts({}, [&](const QString& text) { return Replace::apply(find, replacement, text); });
}

WriteLanguage Report::writeLanguage() const { return WriteLanguages::fromStoredCode(language); }

bool Report::isNonChinese() const { return WriteLanguages::isNonChinese(writeLanguage()); }

std::vector<ReportCorrection> Report::usableCorrections() const
{
    std::vector<ReportCorrection> usable;
    if (!corrections)
        return usable;
    for (const ReportCorrection& c : *corrections) {
        const QString wrongText = Transcript::trimmedWhiteSpace(c.wrong);
        const QString rightText = Transcript::trimmedWhiteSpace(c.right);
        const qsizetype wrongLength = Graphemes::count(wrongText);
        const qsizetype rightLength = Graphemes::count(rightText);
        if (wrongLength >= 2 && wrongLength <= 20 && rightLength >= 1 && rightLength <= 30
            && wrongText.toLower() != rightText.toLower())
            usable.push_back(c);
    }
    return usable;
}

std::vector<ReplacementRule> Report::correctionRules() const
{
    std::vector<ReplacementRule> rules;
    for (const ReportCorrection& c : usableCorrections())
        rules.push_back({QStringList{c.wrong}, c.right});
    return rules;
}

Report Report::applyingOwnCorrections(const RuleApplier& apply) const
{
    const std::vector<ReplacementRule> rules = correctionRules();
    if (rules.empty() || !apply)
        return *this;
    return mapTexts({u"notes"_s}, [&](const QString& text) { return apply(rules, text); });
}
