#pragma once

#include "base/Json.h"
#include "mcp/Library.h"
#include "mcp/LibraryIndex.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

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
    std::shared_ptr<LibraryIndex> index;  // what every tool reads, kept between calls and runs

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
    using DateRange = std::pair<std::optional<QDateTime>, std::optional<QDateTime>>;
    DateRange dateRange(const QJsonObject& arguments) const;
    static bool inside(const DateRange& range, const QDateTime& date);
    // The library's recordings, newest first, from the index; valid until the next call.
    const std::vector<LibraryIndex::Recording>& recordings() const;
    // The first recording, newest first, whose id is the member "id", with all of its file.
    std::optional<AIReadFile> recordingArgument(const QJsonObject& arguments) const;
    static Reply noSuchRecording();
    // For an "id" that names no recording: the reply that names a file too large to
    // read, when the id is its folder's name, else `noSuchRecording`.
    Reply notFound(const QJsonObject& arguments) const;
    // The line that names the recordings whose files are too large to read, or nothing.
    std::optional<QString> leftOutLine() const;

    // Text forms, in English and the record's time zone.
    QString todayLine() const;
    QString dateText(const QDateTime& date) const;
    static QString lengthText(double seconds);
    static QString clock(double seconds);

    static QString excerpt(const QString& text, const QString& query, int window);

private:
    // One try of a search; nothing when a stored part failed its check (and was marked,
    // or with `dropDamaged` dropped with its whole file).
    std::optional<Reply> searchOnce(const QString& query, const DateRange& range, const std::optional<QSet<QString>>& ids,
                                    int limit, bool dropDamaged) const;
};
