#include "aitools/AIRead.h"

#include "aitools/SlideLines.h"
#include "aitools/Speakers.h"
#include "base/Json.h"
#include "library/SessionStore.h"
#include "library/TranscriptSegment.h"
#include "vocabulary/ReplacementRule.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

using namespace Qt::StringLiterals;

namespace AIRead {

bool include(const SessionMeta& meta)
{
    return meta.state == SessionMeta::State::ready && meta.awaitingKeep != true;
}

QString fileStamp(const QString& path)
{
    namespace fs = std::filesystem;
    // Straight from the file system each time: a cached status would hide a rewrite.
    const fs::path p(path.toStdString());
    std::error_code error;
    QString time = u"0.0"_s;
    QString size = u"-1"_s;
    const auto status = fs::status(p, error);
    if (error || !fs::exists(status))
        return time + u':' + size;
    const auto modified = fs::last_write_time(p, error);
    if (!error) {
        // Whole seconds and the rest apart, so that .25 stays .25 and not .2499998.
        const auto since = std::chrono::file_clock::to_sys(modified).time_since_epoch();
        const auto whole = std::chrono::floor<std::chrono::seconds>(since);
        const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(since - whole);
        time = Json::decimalText(double(whole.count()) + double(rest.count()) * 1e-9);
    }
    const auto bytes = fs::is_regular_file(status) ? fs::file_size(p, error) : std::uintmax_t(0);
    if (!error && fs::is_regular_file(status))
        size = QString::number(qulonglong(bytes));
    return time + u':' + size;
}

QString fingerprint(const QStringList& files, const QString& language)
{
    QStringList parts{u"v"_s + QString::number(formatVersion), language};
    for (const QString& file : files)
        parts.append(fileStamp(file));
    return parts.join(u'|');
}

QStringList inputs(const SessionStore& store, const QString& id, const QString& libraryRoot)
{
    return {store.metaURL(id),     store.transcriptURL(id),  store.cleanedURL(id),
            store.editsURL(id),    store.summaryURL(id),     store.marksURL(id),
            store.speakersURL(id), store.slidesIndexURL(id), ReplacementRules::fileURL(libraryRoot)};
}

AIReadFile makeFile(const SessionMeta& meta, const std::vector<TranscriptParagraph>& paragraphs,
                    const std::optional<SpeakerFile>& speakerFile, const std::optional<QString>& summary,
                    const std::vector<Mark>& marks, const std::vector<Slide>& slides, const QString& source,
                    bool english)
{
    AIReadFile file;
    file.version = formatVersion;
    file.id = meta.id;
    file.title = meta.title;
    file.kind = meta.kind == RecordingKind::inPerson ? u"in-person"_s : u"online"_s;
    file.createdAt = meta.createdAt;
    file.duration = meta.duration;
    file.series = meta.series;
    file.language = meta.locale;
    file.source = source;

    // Speakers count only when two or more were told apart.
    std::map<double, QString> names;
    if (speakerFile) {
        const std::map<double, QString> ids = Speakers::speakerIDs(paragraphs, *speakerFile);
        const QStringList order = Speakers::order(paragraphs, ids);
        if (Speakers::hasSeveral(order)) {
            for (const auto& [start, id] : ids)
                names[start] = Speakers::displayName(id, *speakerFile, order, english);
            for (const QString& id : order)
                file.speakers.append(Speakers::displayName(id, *speakerFile, order, english));
        }
    }

    for (const TranscriptParagraph& p : paragraphs) {
        const QString text = Transcript::trimmedWhiteSpaceAndLineBreaks(p.text);
        if (text.isEmpty())
            continue;
        AIReadParagraph out{p.start, p.end, std::nullopt, text};
        if (const auto name = names.find(p.start); name != names.end())
            out.speaker = name->second;
        file.paragraphs.push_back(std::move(out));
    }

    std::vector<Slide> sortedSlides = slides;
    std::stable_sort(sortedSlides.begin(), sortedSlides.end(),
                     [](const Slide& a, const Slide& b) { return a.time < b.time; });
    for (const auto& [time, lines] : Slides::freshLines(sortedSlides)) {
        const QString text = Transcript::trimmedWhiteSpaceAndLineBreaks(lines.join(u'\n'));
        if (!text.isEmpty())
            file.slides.push_back({time, text});
    }

    if (summary) {
        const QString notes = Transcript::trimmedWhiteSpaceAndLineBreaks(*summary);
        if (!notes.isEmpty())
            file.notes = notes;
    }

    std::vector<Mark> sortedMarks = marks;
    std::stable_sort(sortedMarks.begin(), sortedMarks.end(),
                     [](const Mark& a, const Mark& b) { return a.time < b.time; });
    for (const Mark& m : sortedMarks)
        file.marks.push_back({m.time, m.note});
    return file;
}

AIReadyMarker makeMarker(const QDateTime& at) { return {formatVersion, at}; }

}  // namespace AIRead
