#pragma once

// A library whose every name a person or a model can set is a canary
// (support/Canaries.h): recordings and their series, the transcript's speakers,
// marks, slides, the summary, the report's chapters, questions and answers,
// templates, AI services and their models, the vocabulary with its misheard
// spellings, known voices, and files to import. Written through the stores, in
// the private home of the test (TempHome), each part by itself, so that a view
// test takes what its view shows.

#include "support/Canaries.h"

#include "ai/ProviderProfile.h"
#include "library/AskEntry.h"
#include "library/Mark.h"
#include "library/SeriesStore.h"
#include "library/SessionStore.h"
#include "library/Slide.h"
#include "library/SpeakerFile.h"
#include "report/Report.h"
#include "speech/VoiceBook.h"
#include "summary/SummaryTemplate.h"
#include "summary/TemplateStore.h"
#include "vocabulary/ReplacementRule.h"
#include "vocabulary/ReplacementRules.h"
#include "vocabulary/Vocabulary.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <vector>

namespace canaries {

// The names of the transcript's speakers, by speaker id ("S1", "S2", …), one canary each.
inline QMap<QString, QString> speakerNames()
{
    QMap<QString, QString> names;
    for (int i = 0; i < all.size(); ++i)
        names.insert(u"S%1"_s.arg(i + 1), all[i]);
    return names;
}

// The summary a model might write: every canary as a line, a heading and a point.
inline QString summary()
{
    QString text = u"# "_s + markup + u"\n\n"_s;
    for (const QString& c : all)
        text += u"- [00:01:10] "_s + c + u'\n';
    return text;
}

// A report whose chapter titles, labels and ledes are canaries.
inline Report report(double duration)
{
    Report r;
    r.navTitle = markup;
    r.title = rightToLeft;
    r.lede = remoteImage;
    const double step = duration / all.size();
    for (int i = 0; i < all.size(); ++i) {
        ReportBlock points;
        points.kind = ReportBlock::Kind::points;
        points.title = all[i];
        points.items = {all[(i + 1) % all.size()]};
        r.chapters.push_back({u"s%1"_s.arg(i + 1), all[i], all[(i + 2) % all.size()], i * step, (i + 1) * step,
                              all[(i + 3) % all.size()], {points}});
    }
    r.recordedAt = QDateTime(QDate(2025, 3, 1), QTime(10, 0), QTimeZone::utc());
    r.duration = duration;
    r.model = templateSyntax;
    r.createdAt = QDateTime(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc());
    r.version = 2;
    return r;
}

// A finished recording titled `title` in the series `series`, with nothing written
// beside it yet; `daysAgo` from today, so that it lists among the recent ones.
inline SessionMeta recording(SessionStore& library, const QString& title, const std::optional<QString>& series,
                             int daysAgo = 0, double duration = 1800)
{
    const QDateTime when(QDate::currentDate().addDays(-daysAgo), QTime(9, 0).addSecs(60 * daysAgo),
                         QTimeZone::systemTimeZone());
    SessionMeta meta = library.create(RecordingKind::online, u"zh-CN"_s, when);
    meta.title = title;
    meta.titleIsAutomatic = false;
    meta.state = SessionMeta::State::ready;
    meta.duration = duration;
    meta.series = series;
    library.save(meta);
    return meta;
}

// One recording per canary, each in the series named by the next canary: the sidebar's list.
inline std::vector<SessionMeta> recordings(SessionStore& library)
{
    std::vector<SessionMeta> out;
    for (int i = 0; i < all.size(); ++i)
        out.push_back(recording(library, all[i], all[(i + 1) % all.size()], i));
    return out;
}

// Everything of a recording's page written for `meta`: the transcript spoken by
// speakers named with canaries and holding them, marks, slides, the summary, the
// report and the questions asked about it. The slides' pictures are not written.
inline void fill(SessionStore& library, const SessionMeta& meta)
{
    const double duration = meta.duration > 0 ? meta.duration : 1800;
    std::vector<TranscriptSegment> segments;
    std::vector<SpeakerTurn> turns;
    const int count = 40;
    for (int i = 0; i < count; ++i) {
        const double start = i * duration / count;
        const double end = start + duration / count * 0.8;
        segments.push_back({start, end, all[i % all.size()] + u" 这一段讲冷启动。"_s});
        turns.push_back({start, end + duration / count * 0.2, u"S%1"_s.arg(i % all.size() + 1)});
    }
    library.saveTranscript(segments, meta.id);
    SpeakerFile speakers(turns);
    speakers.names = speakerNames();
    library.saveSpeakers(speakers, meta.id);

    std::vector<Mark> marks;
    const MarkKind kinds[] = {MarkKind::key, MarkKind::quote, MarkKind::question};
    for (int i = 0; i < all.size(); ++i)
        marks.push_back({i * duration / all.size() + 5, all[i], kinds[i % 3]});
    library.saveMarks(marks, meta.id);

    std::vector<Slide> slides;
    for (int i = 0; i < 3; ++i)
        slides.push_back({30.0 + i * 300, u"slide-%1.jpg"_s.arg(i + 1), all[i] + u'\n' + all[i + 3]});
    library.saveSlides(slides, meta.id);

    library.saveSummary(summary(), meta.id);
    library.saveReport(report(duration), meta.id);

    std::vector<AskEntry> asked;
    for (int i = 0; i < 3; ++i)
        asked.push_back({all[i], all[i + 3] + u"\n\n"_s + all[i + 6],
                         QDateTime(QDate(2025, 3, 2), QTime(9, i), QTimeZone::utc())});
    library.saveAskHistory(asked, meta.id);
}

// The questions asked about a series: one per canary, answered with the next.
inline void fillSeries(const QString& series)
{
    std::vector<AskEntry> asked;
    for (int i = 0; i < all.size(); ++i)
        asked.push_back({all[i], all[(i + 1) % all.size()], QDateTime(QDate(2025, 3, 2), QTime(9, i), QTimeZone::utc())});
    SeriesStore::saveAskHistory(asked, series);
    SeriesStore::saveSummary(summary(), series);
}

// The user's summary templates: named with the canaries, their instructions holding them all.
inline std::vector<SummaryTemplate> templates()
{
    std::vector<SummaryTemplate> out;
    for (int i = 0; i < all.size(); ++i)
        out.push_back({u"custom-%1"_s.arg(i + 1, 8, 16, QChar(u'0')), all[i], all.join(u'\n')});
    return out;
}
inline void writeTemplates() { TemplateStore::save(templates(), TemplateStore::fileURL()); }

// AI services named with the canaries, their models too; on `baseURL` (a peer of the test's, or none).
inline QList<ProviderProfile> profiles(const QString& baseURL = u"http://127.0.0.1:9/v1"_s)
{
    QList<ProviderProfile> out;
    for (int i = 0; i < all.size(); ++i) {
        ProviderProfile p = ProviderProfile::custom();
        p.name = all[i];
        p.model = all[(i + 1) % all.size()];
        p.baseURL = baseURL;
        out.append(p);
    }
    return out;
}

// The vocabulary: every canary the list takes as a term (it refuses line breaks and
// tabs, with a reason), each misheard as the next canary the rules take.
inline QStringList terms()
{
    QStringList out;
    for (const QString& c : all)
        if (Vocabulary::isValidTerm(Vocabulary::cleaned(c)))
            out << Vocabulary::cleaned(c);
    return out;
}
inline void writeVocabulary()
{
    const QStringList kept = terms();
    Vocabulary::save(kept, Vocabulary::fileURL());
    std::vector<ReplacementRule> rules;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QString& wrong = kept[(i + 1) % kept.size()];
        if (!Vocabulary::spellingRefusal(wrong))
            rules.push_back({{wrong + u"误"_s}, kept[i]});
    }
    ReplacementRules::save(rules, ReplacementRules::fileURL());
}

// Known voices named with the canaries.
inline void writeVoices()
{
    std::vector<VoiceProfile> book;
    for (int i = 0; i < all.size(); ++i) {
        std::vector<float> voice(8, 0.0f);
        voice[i % 8] = 1.0f;
        book.push_back({QUuid::createUuid(), all[i], voice, 1 + i, QDateTime(QDate(2025, 3, 1), QTime(9, i), QTimeZone::utc())});
    }
    VoiceBook::save(book, VoiceBook::fileURL());
}

// A canary as a file's name: a name holds anything but "/" (here "-") and 255 bytes at
// most (the long one is cut to 80 characters).
inline QString fileName(const QString& canary) { return canary.left(80).replace(u'/', u'-'); }

// Files to import named with the canaries, each a copy of `media`; their paths.
inline QStringList importFiles(const QString& folder, const QString& media)
{
    QDir().mkpath(folder);
    const QString suffix = u'.' + QFileInfo(media).suffix();
    QStringList out;
    for (const QString& c : all) {
        const QString path = folder + u'/' + fileName(c) + suffix;
        QFile::remove(path);
        if (QFile::copy(media, path))
            out << path;
    }
    return out;
}

}  // namespace canaries
