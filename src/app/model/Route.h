#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// The page the main window shows. A recording page carries the recording's id,
// a series page the series name; the other pages carry nothing.
class Route {
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString payload READ payload CONSTANT)

public:
    enum class Kind { record, settings, vocabulary, session, series, help, askAll };
    Q_ENUM(Kind)

    Route() = default;  // the record pane

    static Route record() { return Route(Kind::record); }
    static Route settings() { return Route(Kind::settings); }
    static Route vocabulary() { return Route(Kind::vocabulary); }
    static Route session(const QString& id) { return Route(Kind::session, id); }
    static Route series(const QString& name) { return Route(Kind::series, name); }
    static Route help() { return Route(Kind::help); }
    static Route askAll() { return Route(Kind::askAll); }

    Kind kind() const { return kind_; }
    const QString& payload() const { return payload_; }
    std::optional<QString> sessionID() const;
    std::optional<QString> seriesName() const;

    bool operator==(const Route&) const = default;

private:
    explicit Route(Kind kind, QString payload = {}) : kind_(kind), payload_(std::move(payload)) {}

    Kind kind_ = Kind::record;
    QString payload_;
};

// The case's position in declared order, then the payload of a recording or series page.
size_t qHash(const Route& route, size_t seed = 0);

Q_DECLARE_METATYPE(Route)
