#include "library/SessionMeta.h"

#include "base/FileNames.h"

#include "base/Graphemes.h"
#include "base/JsonReader.h"
#include "base/TextTrim.h"
#include "core/L10n.h"

#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QString posixDate(const QDateTime& date, const QString& format)
{
    return QLocale::c().toString(date.toLocalTime(), format);
}

Json::Value spansJson(const std::vector<TimeSpan>& spans)
{
    Json::Array a;
    for (const TimeSpan& s : spans)
        a.push_back(Json::Object{{QStringLiteral("start"), s.start}, {QStringLiteral("end"), s.end}});
    return a;
}

Json::Value pausesJson(const std::vector<PausePoint>& pauses)
{
    Json::Array a;
    for (const PausePoint& p : pauses)
        a.push_back(Json::Object{{QStringLiteral("at"), p.at}, {QStringLiteral("length"), p.length}});
    return a;
}

SessionMeta::State stateFromRaw(const QString& raw)
{
    if (raw == u"recording"_s)
        return SessionMeta::State::recording;
    if (raw == u"ready"_s)
        return SessionMeta::State::ready;
    throw Json::DecodeError(QStringLiteral("state"), QStringLiteral("unknown state ") + raw);
}

}  // namespace

QString stateRawValue(SessionMeta::State state)
{
    return state == SessionMeta::State::ready ? QStringLiteral("ready") : QStringLiteral("recording");
}

Json::Value SessionMeta::toJson() const
{
    Json::Object o;
    Json::put(o, QStringLiteral("id"), id);
    Json::put(o, QStringLiteral("title"), title);
    Json::put(o, QStringLiteral("kind"), RecordingKinds::rawValue(kind));
    Json::put(o, QStringLiteral("createdAt"), Json::isoDate(createdAt));
    Json::put(o, QStringLiteral("duration"), duration);
    Json::put(o, QStringLiteral("locale"), locale);
    Json::put(o, QStringLiteral("state"), stateRawValue(state));
    Json::putIfPresent(o, QStringLiteral("summaryTemplate"), summaryTemplate);
    Json::putIfPresent(o, QStringLiteral("summaryModel"), summaryModel);
    Json::put(o, QStringLiteral("titleIsAutomatic"), titleIsAutomatic);
    Json::putIfPresent(o, QStringLiteral("videoOffset"), videoOffset);
    Json::putIfPresent(o, QStringLiteral("series"), series);
    if (screenHidden)
        Json::put(o, QStringLiteral("screenHidden"), spansJson(*screenHidden));
    Json::putIfPresent(o, QStringLiteral("awaitingKeep"), awaitingKeep);
    Json::putIfPresent(o, QStringLiteral("needsTranscript"), needsTranscript);
    Json::putIfPresent(o, QStringLiteral("outputLanguage"), outputLanguage);
    Json::putIfPresent(o, QStringLiteral("summaryLanguage"), summaryLanguage);
    Json::putIfPresent(o, QStringLiteral("summaryStale"), summaryStale);
    Json::putIfPresent(o, QStringLiteral("localeBefore"), localeBefore);
    Json::putIfPresent(o, QStringLiteral("transcriptRedone"), transcriptRedone);
    Json::putIfPresent(o, QStringLiteral("languageHintDismissed"), languageHintDismissed);
    if (pauses)
        Json::put(o, QStringLiteral("pauses"), pausesJson(*pauses));
    return o;
}

SessionMeta SessionMeta::fromJson(const QJsonObject& object)
{
    const Json::Reader r(object);
    SessionMeta m;
    m.id = r.string(QStringLiteral("id"));
    m.title = r.string(QStringLiteral("title"));
    const QString kind = r.string(QStringLiteral("kind"));
    const auto parsedKind = RecordingKinds::fromRawValue(kind);
    if (!parsedKind)
        throw Json::DecodeError(QStringLiteral("kind"), QStringLiteral("unknown kind ") + kind);
    m.kind = *parsedKind;
    m.createdAt = r.date(QStringLiteral("createdAt"));
    m.duration = r.number(QStringLiteral("duration"));
    m.locale = r.string(QStringLiteral("locale"));
    m.state = stateFromRaw(r.string(QStringLiteral("state")));
    m.summaryTemplate = r.optionalString(QStringLiteral("summaryTemplate"));
    m.summaryModel = r.optionalString(QStringLiteral("summaryModel"));
    m.titleIsAutomatic = r.optionalBool(QStringLiteral("titleIsAutomatic")).value_or(false);
    m.videoOffset = r.optionalNumber(QStringLiteral("videoOffset"));
    m.series = r.optionalString(QStringLiteral("series"));
    m.screenHidden = r.optionalObjects(QStringLiteral("screenHidden"), [](const QJsonObject& o) {
        const Json::Reader s(o);
        return TimeSpan{s.number(QStringLiteral("start")), s.number(QStringLiteral("end"))};
    });
    m.awaitingKeep = r.optionalBool(QStringLiteral("awaitingKeep"));
    m.needsTranscript = r.optionalBool(QStringLiteral("needsTranscript"));
    m.outputLanguage = r.optionalString(QStringLiteral("outputLanguage"));
    m.summaryLanguage = r.optionalString(QStringLiteral("summaryLanguage"));
    m.summaryStale = r.optionalBool(QStringLiteral("summaryStale"));
    m.localeBefore = r.optionalString(QStringLiteral("localeBefore"));
    m.transcriptRedone = r.optionalBool(QStringLiteral("transcriptRedone"));
    m.languageHintDismissed = r.optionalBool(QStringLiteral("languageHintDismissed"));
    m.pauses = r.optionalObjects(QStringLiteral("pauses"), [](const QJsonObject& o) {
        const Json::Reader p(o);
        return PausePoint{p.number(QStringLiteral("at")), p.number(QStringLiteral("length"))};
    });
    return m;
}

QString SessionMeta::defaultTitle(RecordingKind kind, const QDateTime& date)
{
    return defaultTitleText(RecordingKinds::label(kind), date);
}

QString SessionMeta::exportBaseName() const { return ::exportBaseName(title, kind, createdAt); }

QString fileDateStamp(const QDateTime& date) { return posixDate(date, QStringLiteral("yyyy-MM-dd HHmm")); }

QString defaultTitleText(const QString& kindLabel, const QDateTime& date)
{
    const QString format = L10n::isEnglish() ? QStringLiteral("MMM d HH:mm") : QStringLiteral("M月d日 HH:mm");
    return kindLabel + u' ' + posixDate(date, format);
}

std::optional<QString> safeFileName(const QString& text)
{
    // "\r\n" is one line break; the others are Unicode's newline characters.
    static const QRegularExpression lineBreak(QStringLiteral(R"(\r\n|[\n\r\x{0B}\x{0C}\x{85}\x{2028}\x{2029}])"));
    QString name = text.split(lineBreak).join(u' ');
    name.replace(u'/', u'-').replace(u':', u'-');
    name = trimSpacesAndTabs(name);
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (Graphemes::count(name) > 80)
        name = trimSpacesAndTabs(Graphemes::prefix(name, 80));
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString exportBaseName(const QString& title, RecordingKind kind, const QDateTime& createdAt)
{
    const QString label = RecordingKinds::label(kind);
    QString name;
    if (title == SessionMeta::defaultTitle(kind, createdAt))
        name = label;
    else
        name = safeFileName(title).value_or(label);
    const QString stamp = u' ' + fileDateStamp(createdAt);
    return FileNames::fittedHead(name, stamp.toUtf8().size() + exportEndingBytes) + stamp;
}
