#pragma once

#include "captions/TranscriptLanguage.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class Settings;

// The caption window's look and behaviour, kept as JSON under "captionPrefs".
struct CaptionPrefs {
    double fontSize = 24;  // points, 14…48
    double opacity = 0.55;  // of the backdrop, 0.15…0.9
    TranscriptLanguage mode = TranscriptLanguage::both;
    std::optional<QString> target;            // a language identifier; none: the default target
    std::optional<std::vector<double>> frame;  // x, y, width, height, once moved or resized
    bool openWhileRecording = false;

    bool operator==(const CaptionPrefs&) const = default;

    static inline const QString key = QStringLiteral("captionPrefs");

    // Never fails: no value or a broken one gives the defaults; numbers are clamped.
    static CaptionPrefs load(const std::optional<QByteArray>& stored);
    static CaptionPrefs load(const Settings& settings);
    // The stored bytes; none when a number cannot be written as JSON.
    std::optional<QByteArray> encoded() const;
    // Writes `now` unless it equals `old`; a value JSON cannot hold removes the key.
    static void save(const CaptionPrefs& now, const CaptionPrefs& old, Settings& settings);

    // The caption view's four steps.
    CaptionPrefs largerText() const;
    CaptionPrefs smallerText() const;
    CaptionPrefs moreOpaque() const;
    CaptionPrefs lessOpaque() const;
};
