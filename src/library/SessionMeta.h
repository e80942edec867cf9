#pragma once

#include "base/Json.h"
#include "library/RecordingKind.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

// A stretch of a recording, in seconds from its start.
struct TimeSpan {
    double start = 0;
    double end = 0;
    bool operator==(const TimeSpan&) const = default;
};

// One pause: where the recording was paused and how long the pause lasted.
struct PausePoint {
    double at = 0;
    double length = 0;
    bool operator==(const PausePoint&) const = default;
};

// The record of one recording, kept as meta.json in its folder.
struct SessionMeta {
    enum class State { recording, ready };

    QString id;  // the folder's name
    QString title;
    RecordingKind kind = RecordingKind::online;
    QDateTime createdAt;
    double duration = 0;  // 0 while recording
    QString locale;       // the speech locale of the transcript
    State state = State::recording;
    std::optional<QString> summaryTemplate;
    std::optional<QString> summaryModel;
    bool titleIsAutomatic = false;
    std::optional<double> videoOffset;
    std::optional<QString> series;
    std::optional<std::vector<TimeSpan>> screenHidden;
    std::optional<bool> awaitingKeep;
    std::optional<bool> needsTranscript;
    std::optional<QString> outputLanguage;
    std::optional<QString> summaryLanguage;
    std::optional<bool> summaryStale;
    std::optional<QString> localeBefore;
    std::optional<bool> transcriptRedone;
    std::optional<bool> languageHintDismissed;
    std::optional<std::vector<PausePoint>> pauses;

    bool operator==(const SessionMeta&) const = default;

    // Declared order; absent optionals are left out, never written as null.
    Json::Value toJson() const;
    // Strict: a missing required key or any value of the wrong type throws Json::DecodeError.
    static SessionMeta fromJson(const QJsonObject& object);

    static QString defaultTitle(RecordingKind kind, const QDateTime& date);
    QString exportBaseName() const;
};

QString stateRawValue(SessionMeta::State state);

// Naming rules. Dates show local wall-clock time, formatted with the POSIX locale.
QString fileDateStamp(const QDateTime& date);  // "yyyy-MM-dd HHmm"
// The kind label, a space, and "MMM d HH:mm" (English) or "M月d日 HH:mm".
QString defaultTitleText(const QString& kindLabel, const QDateTime& date);
// A title made fit for a file name: one line, no "/" or ":", no leading dots,
// at most 80 user-perceived characters; nothing when no text is left.
std::optional<QString> safeFileName(const QString& text);
// "<name> <file date stamp>", where the name is the kind label while the title
// is still the default one, else the safe file name of the title, cut short
// (FileNames::fittedHead) so that every ending the app gives the base still
// makes a name that can be written.
QString exportBaseName(const QString& title, RecordingKind kind, const QDateTime& createdAt);
// Room kept after an export base name, in bytes: its longest ending is the
// notes copy's " (Orlatch).md".
inline constexpr qsizetype exportEndingBytes = 16;
