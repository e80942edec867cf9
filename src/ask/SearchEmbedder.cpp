#include "ask/SearchEmbedder.h"

#include "ai/LocalAIError.h"
#include "ai/LocalAIServer.h"
#include "ai/Network.h"
#include "ai/NetworkError.h"
#include "base/Graphemes.h"
#include "base/Json.h"
#include "base/JsonReader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

SearchEmbedder::SearchEmbedder(OnDeviceRuntime& server) : server_(&server) {}

SearchEmbedder SearchEmbedder::shared() { return SearchEmbedder(LocalAIServer::search()); }

std::vector<std::vector<float>> SearchEmbedder::decodeReply(const QByteArray& body)
{
    const Json::Reader reply(Json::parseObject(body));
    std::vector<Item> items;
    for (const QJsonValue& v : reply.array(u"data"_s)) {
        const Json::Reader item(Json::readObject(v, u"data"_s));
        Item out;
        for (const QJsonValue& x : item.array(u"embedding"_s))
            out.embedding.push_back(float(Json::readNumber(x, u"embedding"_s)));
        out.index = item.optionalInteger(u"index"_s);
        items.push_back(std::move(out));
    }
    std::vector<std::pair<qint64, size_t>> order;
    for (size_t i = 0; i < items.size(); ++i)
        order.emplace_back(items[i].index.value_or(qint64(i)), i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::vector<float>> vectors;
    for (const auto& [key, i] : order)
        vectors.push_back(std::move(items[i].embedding));
    return vectors;
}

QCoro::Task<std::vector<std::vector<float>>> SearchEmbedder::embed(QStringList texts, std::function<bool()> cancelled)
{
    if (texts.isEmpty())
        co_return {};
    OnDeviceRuntime* server = server_;
    const LocalPlace place = co_await server->acquire({}, cancelled);  // its failure is passed on, nothing to release
    // Exactly one release for the whole call, whichever way it ends.
    const std::shared_ptr<void> release(nullptr, [server](void*) { server->release(); });

    std::vector<std::vector<float>> result;
    for (qsizetype start = 0; start < texts.size(); start += batchSize) {
        if (cancelled && cancelled())
            throw AcquireCancelled{};
        QStringList batch;
        for (qsizetype i = start; i < std::min(texts.size(), start + batchSize); ++i)
            batch.append(Graphemes::prefix(texts[i], inputLimit));
        Json::Array input;
        for (const QString& t : batch)
            input.push_back(t);
        const QByteArray body = Json::write(Json::Object{{u"input"_s, std::move(input)}});

        QNetworkRequest request(QUrl(place.baseURL + u"/embeddings"_s));
        request.setTransferTimeout(timeoutMs);
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        request.setRawHeader("Authorization", "Bearer " + place.key.toUtf8());
        std::unique_ptr<QNetworkReply> reply(sharedNetwork().post(request, body));
        co_await qCoro(reply.get()).waitForFinished();
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = code.isValid() ? code.toInt() : 0;
        const QByteArray data = reply->readAll();
        if (status == 0 && reply->error() != QNetworkReply::NoError)
            throw NetworkError(reply->error(), reply->errorString());
        if (status != 200)
            throw LocalAIError::serverFailed(u"embeddings %1: %2"_s.arg(status).arg(QString::fromUtf8(data.left(200))));
        std::vector<std::vector<float>> vectors = decodeReply(data);
        if (vectors.size() != size_t(batch.size()))
            throw LocalAIError::serverFailed(u"embeddings: %1 for %2"_s.arg(vectors.size()).arg(batch.size()));
        // Every vector of a call must have the first one's length: a short or long row
        // would not fit the index's fixed rows.
        const size_t dim = result.empty() ? vectors.front().size() : result.front().size();
        for (const auto& v : vectors)
            if (v.empty() || v.size() != dim)
                throw LocalAIError::serverFailed(u"embeddings: a vector of %1 values, not %2"_s.arg(v.size()).arg(dim));
        for (auto& v : vectors)
            result.push_back(std::move(v));
    }
    co_return result;
}
