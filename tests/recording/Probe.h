#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

// ffprobe's view of a sound file: the independent check of what was written.
struct Probe {
    QString codec;
    int rate = 0;
    int channels = 0;
    double duration = 0;
};

inline std::optional<Probe> probe(const QString& file)
{
    using namespace Qt::StringLiterals;
    QProcess p;
    p.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s,
                           u"stream=codec_name,sample_rate,channels:format=duration"_s, u"-of"_s, u"json"_s, file});
    if (!p.waitForFinished(20'000) || p.exitCode() != 0)
        return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonObject stream = root[u"streams"_s].toArray().first().toObject();
    return Probe{stream[u"codec_name"_s].toString(), stream[u"sample_rate"_s].toString().toInt(),
                 stream[u"channels"_s].toInt(), root[u"format"_s].toObject()[u"duration"_s].toString().toDouble()};
}
