#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What a question to all recordings is limited to: a time range and one series.
struct AskScope {
    std::optional<QDateTime> from;  // created at or after
    std::optional<QDateTime> to;    // created before (exclusive)
    std::optional<QString> series;  // exactly this series name

    bool operator==(const AskScope&) const = default;

    // One recording as the filter sees it.
    struct Item {
        QString id;
        QDateTime date;
        std::optional<QString> series;
    };

    static const AskScope& all();
    bool isAll() const { return *this == all(); }
    // Today so far and the n whole days before it, by the local calendar.
    static AskScope lastDays(int days, const QDateTime& now);
    // From the start of the first day to the start of the day after the last, local time.
    static AskScope days(const QDate& first, const QDate& last);
    // The admitted ids, in input order.
    QStringList filter(const std::vector<Item>& items) const;
};

// The label of a scope an ask-all question searched: "全部录音", else the series name
// and the dates ("3月1日–3月7日", "…–", "–今天") joined by " · ". Main thread.
QString askAllScopeLabel(const AskScope& scope);
