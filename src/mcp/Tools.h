#pragma once

#include "base/Json.h"
#include "mcp/Library.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class SearchCache;

// A function (recording id, seconds) → a link that plays that moment.
using LinkBuilder = std::function<QString(const QString& id, double at)>;

// The five tools and what they share. The record is made once at start and copied
// for every call, which picks its link form first.
struct Tools {
    struct Reply {
        QString text;
        bool isError = false;
        bool operator==(const Reply&) const = default;
    };

    std::shared_ptr<Library> library;
    std::function<QDateTime()> now;
    QTimeZone timeZone;
    std::function<LinkBuilder()> links;
    std::function<bool(const QString& url)> openURL;  // the program sets LocalLinks::systemOpen; none opens nothing
    LinkBuilder link;
    std::shared_ptr<SearchCache> searchCache;  // the search index, kept between calls and runs

    explicit Tools(std::shared_ptr<Library> library, std::function<QDateTime()> now = &QDateTime::currentDateTime,
                   QTimeZone timeZone = QTimeZone::systemTimeZone());

    static const QString instructions;
    static Json::Value list();  // the five tool descriptions

    // The one entry for tools/call.
    Reply call(const QString& name, const QJsonObject& arguments) const;

    Reply listRecordings(const QJsonObject& arguments) const;
    Reply getTranscript(const QJsonObject& arguments) const;
    Reply getNotes(const QJsonObject& arguments) const;
    Reply openInApp(const QJsonObject& arguments) const;
    Reply searchRecordings(const QJsonObject& arguments) const;

    // Arguments: a wrong type, a bad text or an absent member give nothing, numbers are clamped.
    static std::optional<int> intArgument(const QJsonValue& value);  // 0...10000
    static std::optional<double> timeArgument(const QJsonValue& value);  // whole seconds
    std::optional<QDate> dayArgument(const QJsonObject& arguments, const QString& key) const;
    std::pair<std::optional<QDateTime>, std::optional<QDateTime>> dateRange(const QJsonObject& arguments) const;
    static bool inside(const std::pair<std::optional<QDateTime>, std::optional<QDateTime>>& range,
                       const QDateTime& date);
    Library::File recordingArgument(const QJsonObject& arguments) const;
    static Reply noSuchRecording();

    // Text forms, in English and the record's time zone.
    QString todayLine() const;
    QString dateText(const QDateTime& date) const;
    static QString lengthText(double seconds);
    static QString clock(double seconds);

    static QString excerpt(const QString& text, const QString& query, int window);
};
