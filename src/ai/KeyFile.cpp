#include "ai/KeyFile.h"

#include "ai/ProviderProfile.h"
#include "base/Background.h"
#include "base/FileError.h"
#include "base/Json.h"
#include "base/JsonReader.h"
#include "core/AppLog.h"
#include "core/AppPaths.h"
#include "core/PrivateFile.h"
#include "platform/secrets/SecretStore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

enum class Read { missing, failed, broken, ok };

// The file as it is: missing, unreadable (an I/O failure, contents unknown),
// broken (read, but not a JSON object), or its object.
std::pair<Read, QJsonObject> readKeys(const QString& url)
{
    QFile file(url);
    if (!file.exists())
        return {Read::missing, {}};
    if (!file.open(QIODevice::ReadOnly))
        return {Read::failed, {}};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {Read::failed, {}};
    QJsonParseError error{};
    const QJsonDocument document = Json::document(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {Read::broken, {}};
    return {Read::ok, document.object()};
}

QString trimmedKey(const QString& key)
{
    qsizetype from = 0;
    qsizetype to = key.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    while (from < to && blank(key[from]))
        ++from;
    while (to > from && blank(key[to - 1]))
        --to;
    return key.mid(from, to - from);
}

}  // namespace

KeyFile::KeyFile(QString url, std::unique_ptr<SecretStore> secrets) : url_(std::move(url)), secrets_(std::move(secrets))
{
    worker_.setMaxThreadCount(1);  // one queue: a read sees every change asked before it
    worker_.setExpiryTimeout(-1);  // the keyring's connection stays with its thread
}

KeyFile::~KeyFile() = default;

KeyFile& KeyFile::shared()
{
    static KeyFile* keys = new KeyFile(AppPaths::root() + u"/keys.json"_s, makeSecretStore());
    return *keys;
}

QString KeyFile::fileKey(const QString& account) const
{
    const auto [state, object] = readKeys(url_);
    const QJsonValue value = object.value(account);
    return value.isString() ? value.toString() : QString();
}

QCoro::Task<QString> KeyFile::apiKeyAsync(QUuid id) const
{
    const QString account = ProviderProfile::idText(id);
    if (!secrets_)
        co_return readKey(account);
    auto reading = inBackground([this, account] { return readKey(account); }, &worker_);
    co_return co_await std::move(reading);
}

QFuture<bool> KeyFile::setKeyAsync(const QString& key, const QUuid& id)
{
    const QString account = ProviderProfile::idText(id);
    const QString value = trimmedKey(key);
    AppLog::addSecret(value);  // from now on, whatever echoes it
    ++revision_;
    if (!secrets_)
        return QtFuture::makeReadyFuture(writeKey(account, value));
    return QtConcurrent::run(&worker_, [this, account, value] { return writeKey(account, value); });
}

QString KeyFile::apiKey(const QUuid& id) const
{
    const QString account = ProviderProfile::idText(id);
    if (!secrets_)
        return readKey(account);
    return QtConcurrent::run(&worker_, [this, account] { return readKey(account); }).result();
}

bool KeyFile::setKey(const QString& key, const QUuid& id) { return setKeyAsync(key, id).result(); }

QCoro::Task<KeyFile::Place> KeyFile::placeAsync(QUuid id) const
{
    const QString account = ProviderProfile::idText(id);
    const auto place = [this, account] {
        Place from = Place::none;
        readKey(account, &from);
        return from;
    };
    if (!secrets_)
        co_return place();
    auto reading = inBackground(place, &worker_);
    co_return co_await std::move(reading);
}

QString KeyFile::readKey(const QString& account, Place* from) const
{
    if (from)
        *from = Place::none;
    // A key in the file is never older than the keyring's: every write the keyring
    // takes removes the file's copy, so one stays only from before a keyring ran or
    // from a write the keyring refused.
    if (const QString key = fileKey(account); !key.isEmpty()) {
        AppLog::addSecret(key);
        if (from)
            *from = Place::file;
        return key;
    }
    if (secrets_ && secrets_->isAvailable()) {
        try {
            if (const auto key = secrets_->read(account); key && !key->isEmpty()) {
                AppLog::addSecret(*key);
                if (from)
                    *from = Place::keyring;
                return *key;
            }
        } catch (const SecretError& e) {
            AppLog::error(u"API key read from the keyring failed: "_s + QString::fromUtf8(e.what()));
        }
    }
    return QString();
}

bool KeyFile::writeKey(const QString& account, const QString& value)
{
    if (secrets_ && secrets_->isAvailable()) {
        try {
            if (value.isEmpty())
                secrets_->remove(account);
            else
                secrets_->write(account, value);
            // The keyring holds it now; no copy stays in the file.
            if (!fileKey(account).isEmpty())
                writeFileEntry(account, QString());
            return true;
        } catch (const SecretError& e) {
            AppLog::error(u"API key save to the keyring failed: "_s + QString::fromUtf8(e.what()));
        }
    }
    return writeFileEntry(account, value);
}

bool KeyFile::writeFileEntry(const QString& account, const QString& key)
{
    auto [state, object] = readKeys(url_);
    if (state == Read::failed) {
        // Its contents are unknown: rewriting it could drop every other key.
        AppLog::error(u"API key save failed: "_s + url_ + u" could not be read"_s);
        return false;
    }
    if (state == Read::broken) {
        // Kept beside, owner-only as it was, so that no key in it is lost.
        QString aside = url_ + u".unreadable"_s;
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = url_ + u".unreadable-"_s + QString::number(n);
        if (!QFile::rename(url_, aside)) {
            AppLog::error(u"API key save failed: "_s + url_ + u" is unreadable and could not be set aside"_s);
            return false;
        }
        AppLog::info(u"keys.json was unreadable; kept as "_s + QFileInfo(aside).fileName());
    }
    if (key.isEmpty())
        object.remove(account);
    else
        object.insert(account, key);
    try {
        PrivateFile::write(Json::write(Json::Value::fromQt(object)), url_);
        return true;
    } catch (const FileError& e) {
        AppLog::error(u"API key save failed: "_s + QString::fromUtf8(e.what()));
    } catch (const Json::EncodingError& e) {
        AppLog::error(u"API key save failed: "_s + QString::fromUtf8(e.what()));
    }
    return false;
}
