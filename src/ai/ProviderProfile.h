#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// One language-model service the user has connected. Its API key is never part
// of it: KeyFile keeps keys apart, under the profile's id.
struct ProviderProfile {
    Q_DECLARE_TR_FUNCTIONS(ProviderProfile)

public:
    enum class Kind { openAICompatible, anthropic };  // chat completions, or messages

    QUuid id;
    QString name;
    Kind kind = Kind::openAICompatible;
    QString baseURL;  // as typed; users of it trim
    QString model;    // may be empty
    qint64 contextTokens = 100000;
    bool deepThinking = true;

    bool operator==(const ProviderProfile&) const = default;

    // The built-in profile of the app's own model; requests for it go to the local server.
    static const QUuid& localAIID();
    bool isLocalAI() const { return id == localAIID(); }
    static ProviderProfile localAI();

    static QList<Kind> allKinds();  // openAICompatible, then anthropic
    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFrom(const QString& raw);
    static QString label(Kind kind);

    // The blank profile behind "自定义…", with a fresh id.
    static ProviderProfile custom();
    // The ready-made services, in the settings' order; callers give a copy a fresh id.
    static const QList<ProviderProfile>& presets();
    // Whether the model is a preset's own name at that preset's address, one the service
    // may have moved on from since (the user checks it against the service's documents).
    static bool isGuessedPresetModel(const QString& baseURL, const QString& model);
    // Where the service at that base address issues API keys.
    static std::optional<QUrl> keyPageURL(const QString& baseURL);
    // Why requests must not go to that base address, or nothing; a blank address is not judged.
    static std::optional<QString> addressProblem(const QString& baseURL);

    // All seven keys; the id as upper-case text, the kind as its raw text.
    QJsonObject toJson() const;
    // Throws Json::DecodeError; "contextTokens" and "deepThinking" may be missing.
    static ProviderProfile fromJson(const QJsonObject& object);

    static QString idText(const QUuid& id);  // canonical upper-case, 36 characters
};
