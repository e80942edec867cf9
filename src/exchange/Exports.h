#pragma once

#include "captions/TranscriptLanguage.h"
#include "library/Subtitles.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class AppModel;

// A recording turned into texts and files for use outside the app: subtitles,
// the Markdown note, the plain-text transcript and the file dragged out of the
// sidebar. Main thread, except writeDragFile; only the drag file is written, and
// nothing of the recording changes.
namespace Exports {

// SRT or WebVTT; none without meta or paragraphs. Bilingual only with a translation.
std::optional<QString> subtitles(AppModel& model, const QString& id, bool vtt, bool bilingual);
// Summary, marks and transcript; none without meta.
std::optional<QString> markdown(AppModel& model, const QString& id);
// The note as the notes folder keeps it: the front matter, then the Markdown.
std::optional<QString> noteText(AppModel& model, const QString& id);
std::optional<QString> transcriptText(AppModel& model, const QString& id, TranscriptLanguage mode);
// The player's cues of the readable paragraphs (no names, no shift), built once per revision.
std::vector<SubtitleCue> cues(AppModel& model, const QString& id);
// The same handed to `done` on the main thread: at once when built for this revision, else built
// beside it (two hours of speech take a while to cut into lines). Never called once `owner`
// (which the model outlives) is gone.
void cuesLater(AppModel& model, const QString& id, QObject* owner, std::function<void(std::vector<SubtitleCue>)> done);

// The drag file's name: the title with "/" and ":" as "-", "录音" when empty, then
// ".md", shortened to fit 255 bytes.
QString dragFileName(const QString& title);
// The note (noteText) as a file in its own new folder inside `folder`; none on failure.
std::optional<QString> dragFile(AppModel& model, const QString& id, const QString& folder);
// Its writing half, for any thread: `text` under dragFileName(title).
std::optional<QString> writeDragFile(const QString& text, const QString& title, const QString& folder);
// The one private temporary folder of the run's drag files, removed at quit.
QString dragFolder();

}  // namespace Exports
