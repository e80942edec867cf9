#pragma once

#include "library/Mark.h"
#include "library/SessionMeta.h"
#include "library/Slide.h"
#include "library/TranscriptEdits.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class AppModel;

// What the transcript tab needs of the page's one player: whether it can play,
// whether it plays, the playback time, and playing from a moment.
class TranscriptPlayback : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(double time READ time NOTIFY timeChanged)

public:
    using QObject::QObject;
    virtual bool available() const = 0;
    virtual bool playing() const = 0;
    virtual double time() const = 0;
    // From a second before `from` (not before 0).
    virtual void play(double from) = 0;

signals:
    void availableChanged();
    void playingChanged();
    void timeChanged();
};

// The state of the recording's page that the transcript tab shares with the rest
// of the page. The tab changes these values through its own operations, which
// announce each change.
struct TranscriptPage {
    TranscriptPage(AppModel& appModel, SessionMeta recording, TranscriptPlayback& playback)
        : model(appModel), meta(std::move(recording)), player(playback)
    {
    }

    AppModel& model;
    SessionMeta meta;
    TranscriptPlayback& player;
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
