#pragma once

#include "base/Json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <vector>

// One question about a recording or a series and its answer.
struct AskEntry {
    QString question;
    QString answer;
    QDateTime askedAt;

    bool operator==(const AskEntry&) const = default;

    Json::Value toJson() const;                    // askedAt as ISO-8601
    static AskEntry fromJson(const QJsonObject& o);  // all three required; throws Json::DecodeError

    // A history file's entries, decoded one by one: an unreadable entry is left out
    // (and `damaged` set) instead of costing the readable ones. Bytes that are not a
    // JSON array give no entries; they count as damaged unless empty.
    static std::vector<AskEntry> listFromJson(const QByteArray& bytes, bool* damaged = nullptr);
};
