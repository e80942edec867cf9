#pragma once

// The question-and-answer section of a web report. Plain values; times are
// seconds from the start of the recording.

#include "base/Json.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct ReportQAItem {
    QString question;
    QString answer;
    QStringList points;  // the answer's main points
    std::optional<double> time;
    std::optional<QStringList> tags;  // among the section's tags

    bool operator==(const ReportQAItem&) const = default;
    Json::Value toJson() const;
    static ReportQAItem fromJson(const QJsonObject& o);  // throws Json::DecodeError
};

// One topic and its questions.
struct ReportQAGroup {
    QString topic;
    std::vector<ReportQAItem> items;

    bool operator==(const ReportQAGroup&) const = default;
    Json::Value toJson() const;
    static ReportQAGroup fromJson(const QJsonObject& o);  // throws Json::DecodeError
};

// One part of the session (prepared questions, live questions, …) in recording order.
struct ReportQASegment {
    QString title;
    double start = 0;
    std::vector<ReportQAItem> items;

    bool operator==(const ReportQASegment&) const = default;
    Json::Value toJson() const;
    static ReportQASegment fromJson(const QJsonObject& o);  // throws Json::DecodeError
};

struct ReportQA {
    double start = 0;  // where the questions begin
    std::vector<ReportQAGroup> groups;
    std::optional<std::vector<ReportQASegment>> segments;
    std::optional<QStringList> tags;  // topics a reader can filter by

    bool operator==(const ReportQA&) const = default;
    Json::Value toJson() const;
    static ReportQA fromJson(const QJsonObject& o);  // throws Json::DecodeError

    // Questions of the segments plus questions of the groups.
    qsizetype itemCount() const;
};
