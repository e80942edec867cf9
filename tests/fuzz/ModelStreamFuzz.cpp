// A model's streamed reply, in either dialect, cut into lines and events as the client
// reads it: the same deltas, error and ending whichever way the body arrives in chunks.
#include "Fuzz.h"

#include "ai/LLMClient.h"
#include "ai/LLMError.h"
#include "ai/LineSplitter.h"
#include "ai/StreamParser.h"
#include "base/JsonReader.h"

using namespace Qt::StringLiterals;

namespace {

// Reads one streamed reply twice, whole and in small chunks, and requires both readings to be
// equal. read() sends the bytes through the LineSplitter, whose lines go to the StreamParser, and
// gathers what comes out in an Outcome. The comparison is memberwise, so a field added to Outcome
// joins the check by itself. The seeds give both dialects a stream that stops at its length limit,
// as well as plain JSON and error bodies.
struct Outcome {
    std::vector<StreamDelta> deltas;
    std::optional<QString> error;
    std::optional<QString> answer;  // of a body that was not an event stream
    bool cutOff = false;
    bool brokeOff = false;
    std::optional<QString> errorText;  // the body read as an error reply
    bool operator==(const Outcome&) const = default;
};

// The reply read as LLMCall reads it, arriving `chunk` bytes at a time.
Outcome read(ProviderProfile::Kind kind, QByteArrayView body, qsizetype chunk)
{
    Outcome out;
    StreamParser parser(kind);
    LineSplitter splitter;
    QString errorBody;
    const auto onLine = [&](QByteArrayView line) {
        // Collected ahead of the early return below, so blank lines and lines after an error still
        // count. The limit is tested before appending: the line that crosses 2001 characters is
        // kept whole.
        if (errorBody.size() < 2001)
            errorBody += QString::fromUtf8(line);
        // After an error the remaining lines are split but no longer parsed.
        if (out.error || line.isEmpty())
            return;
        try {
            if (auto delta = parser.feed(QString::fromUtf8(line)))
                out.deltas.push_back(std::move(*delta));
        } catch (const LLMError& e) {
            out.error = e.text();
        }
    };
    // The step must be at least 1 or the loop would not advance; the last chunk is cut to what is
    // left.
    for (qsizetype at = 0; at < body.size(); at += chunk)
        splitter.feed(body.sliced(at, std::min(chunk, body.size() - at)), onLine);
    splitter.finish(onLine);
    try {
        out.answer = parser.finish();
    } catch (const LLMError& e) {
        // An error thrown at the end replaces one recorded from a line.
        out.error = e.text();
    }
    out.cutOff = parser.cutOff();
    out.brokeOff = parser.brokeOff();
    const QJsonDocument document = Json::document(errorBody.toUtf8());
    if (document.isObject())
        out.errorText = LLMClient::errorText(document.object());
    return out;
}

}  // namespace

void Fuzz::one(QByteArrayView data)
{
    const int choice = selector(data, 32);
    const auto kind = choice % 2 ? ProviderProfile::Kind::anthropic : ProviderProfile::Kind::openAICompatible;
    const Outcome whole = read(kind, data, std::max<qsizetype>(data.size(), 1));
    // The lowest bit of the choice picks the dialect and the rest the chunk size, 1 to 16 bytes
    // for 0 to 31. A choice of 5 reads as anthropic in chunks of 3.
    check(read(kind, data, 1 + choice / 2) == whole, "the reply reads otherwise when it arrives in other chunks",
          data.toByteArray());
}

void Fuzz::seeds(Seeds& out)
{
    for (const QString& text : canaries()) {
        const QByteArray escaped = Json::write(Json::Value(text));
        out.add(char(0), "data: {\"choices\":[{\"delta\":{\"content\":" + escaped +
                             "}}]}\n\ndata: {\"choices\":[{\"delta\":{},\"finish_reason\":\"length\"}]}\r\n"
                             "data: [DONE]\n");
        // Mixes the line endings on purpose: \n and, after the text delta, a bare \r\r.
        out.add(char(3), "event: message_start\ndata: {\"type\":\"message_start\"}\n\n"
                         "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"delta\":"
                         "{\"type\":\"thinking_delta\",\"thinking\":" + escaped + "}}\n\n"
                         "data: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":" +
                             escaped + "}}\r\r"
                         "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"max_tokens\"}}\n"
                         "data: {\"type\":\"message_stop\"}\n");
        out.add(char(4), "{\"choices\":[{\"message\":{\"content\":" + escaped + "}}]}");
        out.add(char(5), "{\"type\":\"error\",\"error\":{\"type\":\"overloaded_error\",\"message\":" + escaped + "}}");
        out.add(char(6), "data: {\"error\":{\"message\":" + escaped + ",\"code\":429}}\n");
    }
}
