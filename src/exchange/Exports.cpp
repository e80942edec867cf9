#include "exchange/Exports.h"

#include "app/model/AppModel.h"
#include "base/AtomicFile.h"
#include "base/BackgroundPool.h"
#include "base/FileNames.h"
#include "captions/Bilingual.h"
#include "exchange/NotesFolder.h"
#include "library/RecordingKind.h"
#include "core/L10n.h"
#include "library/SessionLink.h"
#include "library/SessionStore.h"
#include "library/Subtitles.h"
#include "library/TranscriptTexts.h"
#include "summary/Marks.h"
#include "summary/SpeakerLabels.h"
#include "summary/Summarizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QUuid>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Exports {

namespace {

std::vector<TranscriptParagraph> labelled(AppModel& model, const QString& id,
                                          const std::vector<TranscriptParagraph>& paragraphs, bool bold)
{
    return Speakers::labelled(paragraphs, model.speakerFile(id), L10n::isEnglish(), bold, 0, true);
}

}  // namespace

std::optional<QString> subtitles(AppModel& model, const QString& id, bool vtt, bool bilingual)
{
    const auto meta = model.meta(id);
    if (!meta)
        return std::nullopt;
    const std::vector<TranscriptParagraph> paragraphs = model.readableParagraphs(id);
    if (paragraphs.empty())
        return std::nullopt;
    const double shift = model.store().videoURL(id) ? meta->videoOffset.value_or(0) : 0;
    if (bilingual) {
        if (const auto translation = model.translation(id))
            return Bilingual::subtitleText(Bilingual::cues(paragraphs, *translation), vtt, shift);
    }
    const auto shown = labelled(model, id, paragraphs, false);
    return vtt ? Subtitles::vtt(shown, shift) : Subtitles::srt(shown, shift);
}

std::optional<QString> markdown(AppModel& model, const QString& id)
{
    const auto meta = model.meta(id);
    if (!meta)
        return std::nullopt;
    QString out;
    if (const auto summary = model.store().summary(id)) {
        // A recording renamed by hand keeps its name in the heading the model wrote.
        const QString text = meta->titleIsAutomatic ? summary->trimmed()
                                                    : Summarizer::withTitle(summary->trimmed(), meta->title);
        out += Transcript::linkStamps(text, [&](qint64 seconds) { return SessionLink::openURL(id, double(seconds)); });
        out += u"\n\n---\n\n"_s;
    }
    if (const std::vector<Mark> marks = model.store().marks(id); !marks.empty())
        out += Marks::markdown(marks) + u"\n---\n\n"_s;
    const auto paragraphs = labelled(model, id, model.readableParagraphs(id), true);
    out += Transcript::markdown(meta->title + QCoreApplication::translate("Exports", " · 转写稿"), meta->createdAt,
                                paragraphs, [&](double seconds) { return SessionLink::openURL(id, seconds); });
    return out;
}

std::optional<QString> transcriptText(AppModel& model, const QString& id, TranscriptLanguage mode)
{
    const auto meta = model.meta(id);
    if (!meta)
        return std::nullopt;
    const std::vector<TranscriptParagraph> paragraphs = model.readableParagraphs(id);
    if (paragraphs.empty())
        return std::nullopt;
    const auto shown = labelled(model, id, paragraphs, false);
    const auto lines = Bilingual::paragraphs(paragraphs, shown, model.translation(id), mode);
    return Transcript::plainText(meta->title, meta->createdAt, lines);
}

std::vector<SubtitleCue> cues(AppModel& model, const QString& id)
{
    auto& cache = model.cueCache();
    if (const auto it = cache.constFind(id); it != cache.constEnd() && it->revision == model.revision())
        return it->cues;
    std::vector<SubtitleCue> built = Subtitles::cues(model.readableParagraphs(id));
    cache.insert(id, AppModel::CachedCues{model.revision(), built});
    return built;
}

void cuesLater(AppModel& model, const QString& id, QObject* owner, std::function<void(std::vector<SubtitleCue>)> done)
{
    const qint64 revision = model.revision();
    if (const auto it = model.cueCache().constFind(id); it != model.cueCache().constEnd() && it->revision == revision) {
        done(it->cues);
        return;
    }
    const QPointer<QObject> guard(owner);
    AppModel* const from = &model;
    backgroundPool()->start([guard, from, id, revision, done = std::move(done), paragraphs = model.readableParagraphs(id)] {
        std::vector<SubtitleCue> built = Subtitles::cues(paragraphs);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, from, id, revision, done, built = std::move(built)]() mutable {
                if (!guard)
                    return;
                if (from->revision() == revision)
                    from->cueCache().insert(id, AppModel::CachedCues{revision, built});
                done(std::move(built));
            },
            Qt::QueuedConnection);
    });
}

QString dragFileName(const QString& title)
{
    QString base = title;
    base.replace(u'/', u'-').replace(u':', u'-');
    if (base.isEmpty())
        base = QCoreApplication::translate("Exports", "录音");
    // A long title loses whole characters at its end.
    return FileNames::fitted(base, u".md"_s);
}

QString dragFolder()
{
    // Owner-only, made once, removed with its contents when the program ends.
    static QTemporaryDir folder(QDir::tempPath() + u"/Orlatch-drag-XXXXXX"_s);
    return folder.path();
}

std::optional<QString> noteText(AppModel& model, const QString& id)
{
    const auto meta = model.meta(id);
    const auto text = meta ? markdown(model, id) : std::nullopt;
    if (!text)
        return std::nullopt;
    const qint64 minutes = qint64(std::round(meta->duration / 60.0));
    return NotesFolder::frontMatter(meta->title, meta->createdAt, minutes, RecordingKinds::label(meta->kind)) + *text;
}

std::optional<QString> dragFile(AppModel& model, const QString& id, const QString& folder)
{
    const auto meta = model.meta(id);
    const auto text = meta ? noteText(model, id) : std::nullopt;
    if (!text)
        return std::nullopt;
    return writeDragFile(*text, meta->title, folder);
}

std::optional<QString> writeDragFile(const QString& text, const QString& title, const QString& folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    const QString own = folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
    QDir().mkpath(own);
    const QString path = own + u'/' + dragFileName(title);
    try {
        AtomicFile::write(path, text.toUtf8(), 0600);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return path;
}

}  // namespace Exports
