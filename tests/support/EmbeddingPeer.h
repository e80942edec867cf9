#pragma once

// A stand-in for the local search model server: "/v1/embeddings" on 127.0.0.1,
// reached the way the app reaches its own server. A text's vector counts the
// small bilingual concepts it names (番茄 and tomato are one concept) and its
// keyword tokens hashed into the remaining values, so that texts of like
// meaning lie close even without a shared word. It can be told to fail.

#include "ai/OnDeviceRuntime.h"
#include "search/Tokens.h"
#include "support/HttpPeer.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <memory>
#include <vector>

class EmbeddingPeer : public OnDeviceRuntime {
public:
    static constexpr int dim = 96;

    EmbeddingPeer()
        : peer_(std::make_unique<HttpPeer>([this](const HttpRequest& r) { return answer(r); }))
    {
    }

    QCoro::Task<LocalPlace> acquire(std::function<void()> pastHold, std::function<bool()>) override
    {
        if (pastHold)
            pastHold();
        ++inFlight;
        co_return LocalPlace{peer_->base() + QStringLiteral("/v1"), QStringLiteral("test-key")};
    }
    void release() override { --inFlight; }

    // The concepts: each a list of words in both languages.
    static const std::vector<QStringList>& concepts()
    {
        static const std::vector<QStringList> list = {
            {QStringLiteral("番茄"), QStringLiteral("西红柿"), QStringLiteral("tomato")},
            {QStringLiteral("太阳"), QStringLiteral("阳光"), QStringLiteral("日照"), QStringLiteral("sun")},
            {QStringLiteral("会员"), QStringLiteral("membership")},
            {QStringLiteral("价格"), QStringLiteral("多少钱"), QStringLiteral("元"), QStringLiteral("cost"),
             QStringLiteral("price")},
            {QStringLiteral("浇水"), QStringLiteral("watering"), QStringLiteral("water")},
            {QStringLiteral("睡"), QStringLiteral("sleep"), QStringLiteral("nap")},
            {QStringLiteral("跑"), QStringLiteral("run"), QStringLiteral("marathon")},
            {QStringLiteral("截止"), QStringLiteral("deadline"), QStringLiteral("due")},
        };
        return list;
    }

    static std::vector<float> vectorOf(const QString& input)
    {
        // A question is embedded behind an instruction: only the query itself counts.
        const qsizetype q = input.indexOf(QStringLiteral("Query: "));
        const QString text = (q >= 0 ? input.mid(q + 7) : input).toLower();
        std::vector<float> v(dim, 0.0f);
        const int kinds = int(concepts().size());
        for (int c = 0; c < kinds; ++c)
            for (const QString& word : concepts()[size_t(c)])
                if (text.contains(word))
                    v[size_t(c)] += 3.0f;
        for (const QString& token : Tokens::tokens(text)) {
            const QByteArray h = QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
            v[size_t(kinds + int(quint8(h[0])) % (dim - kinds))] += 1.0f;
        }
        return v;
    }

    int inFlight = 0;
    bool failing = false;          // every request answers 500
    int failAfter = -1;            // from this many requests on, each answers 500
    std::vector<QStringList> requests;  // the inputs of each request

private:
    HttpReply answer(const HttpRequest& request)
    {
        if (request.path != "/v1/embeddings")
            return HttpReply::text(404, "{}");
        QStringList inputs;
        for (const QJsonValue& v : QJsonDocument::fromJson(request.body).object().value(QStringLiteral("input")).toArray())
            inputs.append(v.toString());
        requests.push_back(inputs);
        if (failing || (failAfter >= 0 && int(requests.size()) > failAfter))
            return HttpReply::text(500, "model crashed", "text/plain");
        QJsonArray data;
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            QJsonArray vector;
            for (const float x : vectorOf(inputs[i]))
                vector.append(double(x));
            data.append(QJsonObject{{QStringLiteral("index"), int(i)}, {QStringLiteral("embedding"), vector}});
        }
        return HttpReply::text(200, QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact));
    }

    std::unique_ptr<HttpPeer> peer_;
};
