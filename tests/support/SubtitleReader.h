#pragma once

#include "library/Subtitles.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace testsupport {

using namespace Qt::StringLiterals;

inline bool hasSubtitleReader() { return !QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty(); }

// A subtitle file (SRT or WebVTT) as ffmpeg reads it: its cues with times and
// texts as shown (decoded; word joiners, which show nothing, left out), or
// nothing when ffmpeg refuses the file. An independent
// reader, so a writer cannot agree with itself.
inline std::optional<std::vector<SubtitleCue>> readSubtitles(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, path, u"-f"_s, u"srt"_s, u"-"_s});
    if (!ffmpeg.waitForFinished(60'000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg could not read " << path.toStdString() << ": "
                      << ffmpeg.readAllStandardError().toStdString();
        return std::nullopt;
    }
    const auto seconds = [](const QRegularExpressionMatch& m, int first) {
        return m.captured(first).toDouble() * 3600 + m.captured(first + 1).toDouble() * 60
               + m.captured(first + 2).toDouble() + m.captured(first + 3).toDouble() / 1000;
    };
    static const QRegularExpression timing(
        u"^(\\d+):(\\d\\d):(\\d\\d),(\\d\\d\\d) --> (\\d+):(\\d\\d):(\\d\\d),(\\d\\d\\d)$"_s);
    std::vector<SubtitleCue> out;
    const QString text = QString::fromUtf8(ffmpeg.readAllStandardOutput()).remove(u'\r');
    for (const QString& block : text.split(u"\n\n"_s, Qt::SkipEmptyParts)) {
        QStringList rows = block.split(u'\n', Qt::SkipEmptyParts);
        if (rows.size() < 2)
            continue;
        const QRegularExpressionMatch m = timing.match(rows[1]);
        if (!m.hasMatch()) {
            ADD_FAILURE() << "no timing in " << block.toStdString();
            return std::nullopt;
        }
        // ffmpeg writes a brace it shows as text as "\{" or "\}".
        QString shown = rows.mid(2).join(u'\n').remove(QChar(0x2060));
        shown.replace(u"\\{"_s, u"{"_s).replace(u"\\}"_s, u"}"_s);
        out.push_back({seconds(m, 1), seconds(m, 5), shown});
    }
    return out;
}

}  // namespace testsupport
