#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>

// The update feed's answer: the newest release. Valid only with a version of
// dotted numbers and a real "yyyy-MM-dd" day.
struct LatestRelease {
    Q_GADGET
    Q_PROPERTY(QString version MEMBER version)
    Q_PROPERTY(QString date MEMBER date)
    Q_PROPERTY(QString title READ titleText)
    Q_PROPERTY(QString summary READ summaryText)

public:
    QString version;
    QString date;
    std::optional<QString> title;
    std::optional<QString> summary;

    bool operator==(const LatestRelease&) const = default;

    QString titleText() const { return title.value_or(QString()); }
    QString summaryText() const { return summary.value_or(QString()); }

    bool isValid() const;
    // A feed body; none when it does not decode or is not a valid release.
    static std::optional<LatestRelease> decode(const QByteArray& body);
};
