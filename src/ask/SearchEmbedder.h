#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class OnDeviceRuntime;

// Texts into embedding vectors through the app's own search model server (an
// OpenAI-style "/embeddings" endpoint on 127.0.0.1); no provider profile and no
// user key are involved. It adds no prefix and leaves the vectors as they come.
class SearchEmbedder {
public:
    static constexpr int batchSize = 16;
    static constexpr int inputLimit = 2400;  // user-perceived characters
    static constexpr int timeoutMs = 300'000;

    struct Item {
        std::vector<float> embedding;
        std::optional<qint64> index;
    };
    // The reply's items in their order: by "index", an item without one at its
    // position. Throws Json::DecodeError for a reply that is not {"data":[{"embedding":[…]}…]}.
    static std::vector<std::vector<float>> decodeReply(const QByteArray& body);

    // The server: the shared search one unless a test gives its own.
    explicit SearchEmbedder(OnDeviceRuntime& server);
    static SearchEmbedder shared();

    // One vector per text, in order; all of them or an error (LocalAIError::serverFailed
    // for a bad status, a count mismatch or vectors of unequal length; NetworkError; the
    // decoding error; AcquireCancelled when `cancelled` says so before a batch).
    QCoro::Task<std::vector<std::vector<float>>> embed(QStringList texts, std::function<bool()> cancelled = {});

private:
    OnDeviceRuntime* server_;
};
