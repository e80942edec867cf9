#include "base/Settings.h"

#include "base/AtomicFile.h"
#include "base/FileError.h"
#include "base/Json.h"
#include "base/JsonReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A file that is there but cannot be read, or holds no settings, must not be
// replaced by the next change: what it held would be gone. Its content is kept
// beside it first; a file that cannot even be opened is left alone.
Settings::Loaded load(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {{}, true};
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("settings not readable, changes are kept for this run only: %s", qPrintable(file.errorString()));
        return {{}, false};
    }
    const QJsonDocument doc = Json::document(file.readAll());
    if (doc.isObject())
        return {doc.object(), true};
    QString aside = path + u".unreadable"_s;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + u".unreadable-"_s + QString::number(n);
    const bool kept = QFile::copy(path, aside);
    qWarning("settings unreadable, %s", kept ? qPrintable(u"kept as "_s + aside) : "left alone");
    return {{}, kept};
}

}  // namespace

Settings::Settings(QString path) : path_(std::move(path))
{
    Loaded loaded = load(path_);
    values_ = std::move(loaded.values);
    writable_ = loaded.writable;
}

Settings& Settings::standard()
{
    static Settings store(standardPath());
    return store;
}

QString Settings::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + u"/Orlatch/settings.json"_s;
}

void Settings::reopen(const QString& path)
{
    Loaded loaded = load(path);
    std::lock_guard lock(mutex_);
    path_ = path;
    values_ = std::move(loaded.values);
    writable_ = loaded.writable;
}

QString Settings::path() const
{
    std::lock_guard lock(mutex_);
    return path_;
}

bool Settings::contains(const QString& key) const
{
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

std::optional<QJsonValue> Settings::value(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

bool Settings::boolValue(const QString& key, bool fallback) const
{
    const auto v = value(key);
    return v && v->isBool() ? v->toBool() : fallback;
}

double Settings::doubleValue(const QString& key, double fallback) const
{
    const auto v = value(key);
    return v && v->isDouble() ? v->toDouble() : fallback;
}

qint64 Settings::integerValue(const QString& key, qint64 fallback) const
{
    const auto v = value(key);
    if (!v || !v->isDouble())
        return fallback;
    const double d = v->toDouble();
    return d == std::trunc(d) && std::abs(d) <= 9007199254740992.0 ? v->toInteger() : fallback;
}

QString Settings::stringValue(const QString& key, const QString& fallback) const
{
    return string(key).value_or(fallback);
}

std::optional<QString> Settings::string(const QString& key) const
{
    const auto v = value(key);
    if (!v || !v->isString())
        return std::nullopt;
    return v->toString();
}

QStringList Settings::stringList(const QString& key, const QStringList& fallback) const
{
    const auto v = value(key);
    if (!v || !v->isArray())
        return fallback;
    QStringList out;
    for (const QJsonValue& e : v->toArray()) {
        if (!e.isString())
            return fallback;
        out.append(e.toString());
    }
    return out;
}

bool Settings::set(const QString& key, const QJsonValue& value)
{
    bool saved = false;
    {
        std::lock_guard lock(mutex_);
        const auto it = values_.constFind(key);
        const bool same = it != values_.constEnd() && *it == value;
        values_.insert(key, value);
        saved = persist();
        if (same)
            return saved;
    }
    // Outside the lock: a listener may read the store again.
    emit changes_.changed(key);
    return saved;
}

bool Settings::remove(const QString& key)
{
    bool saved = false;
    {
        std::lock_guard lock(mutex_);
        if (!values_.contains(key))
            return true;
        values_.remove(key);
        saved = persist();
    }
    emit changes_.changed(key);
    return saved;
}

bool Settings::persist()
{
    if (!writable_)
        return false;
    const Json::Format format{.pretty = true, .keys = Json::Keys::sorted, .slashes = Json::Slashes::plain};
    try {
        QDir().mkpath(QFileInfo(path_).absolutePath());
        AtomicFile::write(path_, Json::write(Json::Value::fromQt(values_), format) + '\n');
        return true;
    } catch (const std::exception& e) {
        qWarning("settings not saved: %s", e.what());
        return false;
    }
}
