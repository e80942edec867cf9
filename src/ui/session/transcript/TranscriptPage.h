#pragma once

#include "library/Mark.h"
#include "library/SessionMeta.h"
#include "library/Slide.h"
#include "library/TranscriptEdits.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class AppModel;
class MediaPlayer;

// The state of the recording's page that the transcript tab shares with the rest
// of the page. The tab changes these values through its own operations, which
// announce each change.
struct TranscriptPage {
    TranscriptPage(AppModel& appModel, SessionMeta recording, MediaPlayer& playback)
        : model(appModel), meta(std::move(recording)), player(playback)
    {
    }

    AppModel& model;
    SessionMeta meta;
    MediaPlayer& player;  // the page's one player
    QString tab = QStringLiteral("transcript");

    std::optional<QString> renamingSpeaker;
    QString speakerName;
    bool showRaw = false;
    bool replacing = false;
    QString replaceSeed;
    std::optional<int> hoveredParagraph;
    std::optional<double> scrollTarget;
    QString question;
    bool askFocused = false;
    std::optional<Slide> openSlide;
    std::optional<QString> find;
    int findIndex = 0;
    bool findFocused = false;
    bool following = true;
    std::optional<double> followTarget;
    bool onlyMarks = false;
    std::optional<MarkKind> markFilter;
    std::optional<Mark> editingMark;
    QString markNote;
    std::optional<double> editingStart;
    QString editText;
    struct UndoEntry {
        TranscriptEdits edits;
        std::optional<TranscriptEdits> after;
        QString label;
        QDateTime at;
    };
    std::optional<UndoEntry> undoEdits;
    QStringList translationTargets;
    bool showTranslation = true;
};
