/*
 * Runs LLMClient's streams end to end against a small HTTP server in the test process. A test
 * usually sets answer, which the peer calls for each request, starts a stream through run() or
 * complete(), and then checks the deltas, the error, the requests received or the log. drain()
 * turns a stream into an Outcome that holds both what arrived and how it ended. The time limits
 * are fractions of a second, so stalls, retries and waits can be played out with real delays.
 * Tests of the local profile put a TestRuntime in LLMClient's shared slot, which the fixture
 * empties afterwards.
 */
#include "ai/AIErrorText.h"
#include "ai/LLMClient.h"
#include "ai/LLMError.h"
#include "ai/LLMStream.h"
#include "ai/NetworkError.h"
#include "ai/OnDeviceRuntime.h"
#include "core/AppLog.h"
#include "support/Await.h"
#include "support/HttpPeer.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include <qcoro/qcorotimer.h>

#include "support/Testing.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Kind = ProviderProfile::Kind;

// Deltas and error are kept side by side, since a stream can hand out part of an answer and then
// fail; error is null after a normal end.
struct Outcome {
    std::vector<StreamDelta> deltas;
    std::exception_ptr error;

    QString text() const
    {
        QString t;
        for (const StreamDelta& d : deltas)
            if (d.kind == StreamDelta::Kind::text)
                t += d.text;
        return t;
    }
    const LLMError& llmError() const
    {
        try {
            std::rethrow_exception(error);
        } catch (const LLMError& e) {
            // The caught exception may be gone once the handler ends, so a copy is kept for the
            // reference to point at. The next call on the same thread replaces it, so a caller
            // must not hold two results at once.
            static thread_local std::optional<LLMError> kept;
            kept.emplace(e);
            return *kept;
        } catch (...) {
        }
        throw std::logic_error("not an LLMError");
    }
};

// Takes ownership of raw, so the stream is destroyed when the coroutine finishes. An exception is
// stored instead of passed on, so the deltas before it stay available to the test.
QCoro::Task<Outcome> drain(LLMStream* raw)
{
    std::unique_ptr<LLMStream> stream(raw);
    Outcome out;
    try {
        while (auto delta = co_await stream->next())
            out.deltas.push_back(*delta);
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}

// Builds one event of the chat completions form, such as {"choices":[{"delta":{"content":"hi"}}]};
// field picks between answer and reasoning.
QByteArray openAIDelta(const char* field, const QString& text)
{
    const QJsonObject delta{{QString::fromLatin1(field), text}};
    return QJsonDocument(QJsonObject{{u"choices"_s, QJsonArray{QJsonObject{{u"delta"_s, delta}}}}})
        .toJson(QJsonDocument::Compact);
}

// The inner type names neither kind of delta, so the client has to go by the field, text or
// thinking.
QByteArray anthropicDelta(const char* field, const QString& text)
{
    const QJsonObject delta{{u"type"_s, u"x_delta"_s}, {QString::fromLatin1(field), text}};
    return QJsonDocument(QJsonObject{{u"type"_s, u"content_block_delta"_s}, {u"delta"_s, delta}})
        .toJson(QJsonDocument::Compact);
}

// Stands in for the local model server: points at the test's peer.
class TestRuntime : public OnDeviceRuntime {
public:
    QString base;
    // Counted apart, so a test can see that each acquire is paired with a release, also when the
    // call was given up.
    int acquired = 0;
    int released = 0;
    std::chrono::milliseconds holdFor{0};   // a recording holds the server this long
    std::chrono::milliseconds startFor{0};  // the first start takes this long

    // Plays a start in three steps: the hold, the pastHold call, then the start-up time. Time
    // before pastHold must not count against the client's limit, while time after it does.
    // std::exchange zeroes each delay as it is used, so a second acquire goes straight through.
    QCoro::Task<LocalPlace> acquire(std::function<void()> pastHold, std::function<bool()>) override
    {
        ++acquired;
        if (holdFor.count() > 0)
            co_await QCoro::sleepFor(std::exchange(holdFor, 0ms));
        if (pastHold)
            pastHold();
        if (startFor.count() > 0)
            co_await QCoro::sleepFor(std::exchange(startFor, 0ms));
        co_return LocalPlace{base + u"/v1"_s, u"local-key"_s};
    }
    void release() override { ++released; }
};

class LLMStreamTest : public ::testing::Test {
protected:
    TempHome home;
    // A test that sets no answer of its own gets a 500, so a forgotten one shows up as an error.
    std::function<HttpReply(const HttpRequest&, int)> answer = [](const HttpRequest&, int) {
        return HttpReply::text(500, "{}");
    };
    // Looks answer up at each request, so a test can swap it midway. The number passed on counts
    // from 1 and includes the current request; it runs on through the whole test and does not
    // restart with a new answer.
    HttpPeer peer{[this](const HttpRequest& r) { return answer(r, int(peer.requests().size())); }};

    // The runtime is a local object of the test body and already gone here, so the shared pointer
    // must not survive into the next test.
    ~LLMStreamTest() override { LLMClient::setLocalRuntime(nullptr); }

    LLMClient client(Kind kind, const QString& model = u"test-model"_s, const QString& key = u"sk-test-1234"_s) const
    {
        ProviderProfile p = ProviderProfile::custom();
        p.kind = kind;
        p.baseURL = peer.base() + u"/v1/"_s;
        p.model = model;
        LLMClient c(p, key);
        // Tests choose their delays against these: 150 ms between events stays inside the first
        // three, while a 700 ms start or a 900 ms hold goes over 400 ms.
        c.limits = {400ms, 400ms, 300ms, 20ms};
        return c;
    }

    static Outcome run(const LLMClient& c, std::optional<bool> thinking = {})
    {
        return await(drain(c.stream(u"You write notes."_s, u"Summarise: 你好"_s, thinking)));
    }

    QJsonObject body(size_t i) const { return QJsonDocument::fromJson(peer.requests().at(i).body).object(); }

    static QString logText()
    {
        AppLog::flush();
        return QString::fromUtf8(readFile(AppLog::folder() + u"/orlatch.log"_s));
    }
};

}  // namespace

TEST_F(LLMStreamTest, OpenAICompatibleEndToEnd)
{
    answer = [](const HttpRequest&, int) {
        // Mixes what a reader has to cope with: a comment line, both kinds of line ending, an
        // event name in front of a data line, and the end marker. The pieces are 7 bytes, and
        // every third one comes with a 5 ms pause, so they need not arrive in one read.
        const QByteArray body = ": keep-alive\n\ndata: " + openAIDelta("reasoning_content", u"想一想"_s) + "\r\n\r\n" +
                                "data: " + openAIDelta("content", u"你好，"_s) + "\n\n" + "event: ping\n" +
                                "data: " + openAIDelta("content", u"world"_s) + "\n\ndata: [DONE]\n\n";
        HttpReply reply;
        reply.headers = {{"Content-Type", "text/event-stream"}};
        // Cut anywhere, also inside a line and inside a character.
        for (qsizetype i = 0; i < body.size(); i += 7)
            reply.chunks.push_back({i % 21 == 0 ? 5 : 0, body.mid(i, 7)});
        return reply;
    };
    const Outcome out = run(client(Kind::openAICompatible), std::nullopt);
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.deltas, (std::vector<StreamDelta>{StreamDelta::reasoning(u"想一想"_s),
                                                    StreamDelta::answer(u"你好，"_s), StreamDelta::answer(u"world"_s)}));
    ASSERT_EQ(peer.requests().size(), 1u);
    const HttpRequest& r = peer.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/v1/chat/completions");
    EXPECT_EQ(r.header("authorization"), "Bearer sk-test-1234");
    EXPECT_EQ(r.header("content-type"), "application/json");
    EXPECT_EQ(r.header("accept"), "text/event-stream");
    EXPECT_EQ(body(0), QJsonDocument::fromJson(R"({"model":"test-model","stream":true,"messages":[
        {"role":"system","content":"You write notes."},{"role":"user","content":"Summarise: 你好"}]})")
                           .object());
}

TEST_F(LLMStreamTest, AnthropicEndToEnd)
{
    answer = [](const HttpRequest&, int) {
        return HttpReply::events({R"({"type":"message_start","message":{"content":[]}})", R"({"type":"ping"})",
                                  anthropicDelta("thinking", u"Let me see"_s), anthropicDelta("text", u"Key "_s),
                                  anthropicDelta("text", u"points"_s), R"({"type":"message_stop"})"},
                                 10);
    };
    const Outcome out = run(client(Kind::anthropic, u"claude-x"_s), true);
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.deltas, (std::vector<StreamDelta>{StreamDelta::reasoning(u"Let me see"_s),
                                                    StreamDelta::answer(u"Key "_s), StreamDelta::answer(u"points"_s)}));
    const HttpRequest& r = peer.requests().at(0);
    EXPECT_EQ(r.path, "/v1/messages");
    EXPECT_EQ(r.header("x-api-key"), "sk-test-1234");
    EXPECT_EQ(r.header("anthropic-version"), "2023-06-01");
    EXPECT_FALSE(r.hasHeader("authorization"));
    // stream() is given no token limit here: 14192 is 8192 plus the reasoning budget of 6000.
    EXPECT_EQ(body(0), QJsonDocument::fromJson(R"({"model":"claude-x","stream":true,"max_tokens":14192,
        "system":"You write notes.","messages":[{"role":"user","content":"Summarise: 你好"}],
        "thinking":{"type":"enabled","budget_tokens":6000}})")
                           .object());
}

TEST_F(LLMStreamTest, AnEmptyAnthropicKeyIsStillSent)
{
    answer = [](const HttpRequest&, int) { return HttpReply::events({anthropicDelta("text", u"ok"_s)}); };
    ASSERT_FALSE(run(client(Kind::anthropic, u"m"_s, {})).error);
    EXPECT_TRUE(peer.requests().at(0).hasHeader("x-api-key"));
    EXPECT_EQ(peer.requests().at(0).header("x-api-key"), "");
}

TEST_F(LLMStreamTest, KeepAlivesDoNotCountAndAStallIsAskedAgainWithoutRestart)
{
    answer = [](const HttpRequest&, int n) {
        if (n > 1)
            return HttpReply::events({openAIDelta("content", u"second try"_s)});
        HttpReply quiet;
        quiet.headers = {{"Content-Type", "text/event-stream"}};
        // Twelve pieces 100 ms apart last 1.2 s, three times the 400 ms limit, so the call can
        // only time out in that span if none of them counts as progress. The end marker before any
        // delta must not finish the call either.
        for (int i = 0; i < 12; ++i)
            quiet.chunks.push_back({100, ": keep-alive\n\nevent: ping\n\ndata: [DONE]\n\n"});
        // Keeps the connection open after the last piece, so silence and not a closed socket is
        // what the client sees.
        quiet.hang = true;
        return quiet;
    };
    const Outcome out = run(client(Kind::openAICompatible));
    ASSERT_FALSE(out.error);
    // No restart mark: nothing was handed out before the stall, so there is nothing for the caller
    // to throw away.
    EXPECT_EQ(out.deltas, std::vector<StreamDelta>{StreamDelta::answer(u"second try"_s)});
    EXPECT_EQ(peer.requests().size(), 2u);
    EXPECT_EQ(peer.requests()[1].body, peer.requests()[0].body);
    EXPECT_EQ(logText().count(u"the AI reply got stuck, asking again"_s), 1);
}

// Deltas already handed out cannot be taken back, so a restart mark tells the caller to begin the
// answer afresh.
TEST_F(LLMStreamTest, AStallAfterDeltasRestartsTheAnswer)
{
    answer = [](const HttpRequest&, int n) {
        HttpReply reply = HttpReply::events({openAIDelta("content", n == 1 ? u"first, cut off"_s : u"whole"_s)});
        reply.hang = n == 1;
        return reply;
    };
    const Outcome out = run(client(Kind::openAICompatible));
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.deltas,
              (std::vector<StreamDelta>{StreamDelta::answer(u"first, cut off"_s), StreamDelta::restarted(),
                                        StreamDelta::answer(u"whole"_s)}));
    answer = [](const HttpRequest&, int n) {
        // The first two requests belong to the run above, so the third is the one that stalls.
        // complete() must give only the text that followed the restart.
        HttpReply reply = HttpReply::events({openAIDelta("content", n == 3 ? u"cut"_s : u"kept"_s)});
        reply.hang = n == 3;
        return reply;
    };
    EXPECT_EQ(await(client(Kind::openAICompatible).complete(u"s"_s, u"u"_s, false)), u"kept"_s);
}

// One repeat is allowed per call: two requests, one restart mark between their deltas, then the
// stalled error.
TEST_F(LLMStreamTest, ASecondStallEndsTheCall)
{
    answer = [](const HttpRequest&, int) {
        HttpReply reply = HttpReply::events({openAIDelta("reasoning_content", u"hm"_s)});
        reply.hang = true;
        return reply;
    };
    const Outcome out = run(client(Kind::openAICompatible));
    EXPECT_EQ(out.llmError().kind(), LLMError::Kind::stalled);
    EXPECT_EQ(aiErrorText(out.error),
              u"AI 接口几分钟没有回应，已经自动重试过一次。可能是接口那边卡住了，稍后再试，或在设置里换一个接口。"_s);
    EXPECT_EQ(out.deltas, (std::vector<StreamDelta>{StreamDelta::reasoning(u"hm"_s), StreamDelta::restarted(),
                                                    StreamDelta::reasoning(u"hm"_s)}));
    EXPECT_EQ(peer.requests().size(), 2u);
}

// Reasoning counts as progress, so the request is not repeated, yet the call ends as empty because
// no answer text came.
TEST_F(LLMStreamTest, ReasoningAloneKeepsTheWatchQuietButIsNoAnswer)
{
    answer = [](const HttpRequest&, int) {
        QList<QByteArray> events;
        for (int i = 0; i < 8; ++i)
            events.append(openAIDelta("reasoning", u"step "_s + QString::number(i)));
        return HttpReply::events(events, 150);  // 1.2 s in all, over every limit, never 300 ms apart
    };
    const Outcome out = run(client(Kind::openAICompatible));
    EXPECT_EQ(out.llmError().kind(), LLMError::Kind::empty);
    EXPECT_EQ(aiErrorText(out.error), u"接口没有返回内容。"_s);
    EXPECT_EQ(out.deltas.size(), 8u);
    EXPECT_EQ(peer.requests().size(), 1u);
}

TEST_F(LLMStreamTest, ABlankAnswerIsNoAnswer)
{
    answer = [](const HttpRequest&, int) { return HttpReply::events({openAIDelta("content", u" \n\n "_s)}); };
    try {
        await(client(Kind::openAICompatible).complete(u"s"_s, u"u"_s, false));
        ADD_FAILURE() << "a blank answer was taken";
    } catch (const LLMError& e) {
        EXPECT_EQ(e.kind(), LLMError::Kind::empty);
    }
}

TEST_F(LLMStreamTest, AServiceThatIgnoresStreamGivesOneDelta)
{
    answer = [](const HttpRequest&, int) {
        // The line break inside the JSON splits the body into two lines, neither of which parses
        // alone; they must be joined before the answer can be read.
        return HttpReply::text(200, "{\"choices\":[{\"message\":\n{\"role\":\"assistant\",\"content\":\"one body\"}}]}");
    };
    const Outcome out = run(client(Kind::openAICompatible));
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.deltas, std::vector<StreamDelta>{StreamDelta::answer(u"one body"_s)});
}

// A connection closed before the service's end marker is no whole answer, though nothing failed
// below HTTP: the stream's end is what says it is finished.
TEST_F(LLMStreamTest, AStreamThatStopsBeforeItsEndIsAnErrorNotAnAnswer)
{
    // What closes a whole answer in each dialect: its own stop event, or a finish_reason. Either
    // must do without the [DONE] marker.
    const QByteArray anthropicStop = R"({"type":"message_stop"})";
    const QByteArray openAIStop = R"({"choices":[{"delta":{},"finish_reason":"stop"}]})";
    for (const Kind kind : {Kind::openAICompatible, Kind::anthropic}) {
        const bool anthropic = kind == Kind::anthropic;
        const QByteArray part = anthropic ? anthropicDelta("text", u"the first half"_s)
                                          : openAIDelta("content", u"the first half"_s);
        answer = [&](const HttpRequest&, int) {
            HttpReply reply = HttpReply::events({part});
            // Without this the reply would close with the ending that events() gives it, and the
            // cut-off would not be seen.
            reply.ending.clear();
            return reply;
        };
        const Outcome broken = run(client(kind));
        ASSERT_TRUE(broken.error) << "taken as a whole answer: " << broken.text().toStdString();
        EXPECT_THROW(std::rethrow_exception(broken.error), NetworkError);
        EXPECT_EQ(aiErrorText(broken.error), u"网络出错：回复还没传完，连接就断了"_s);

        // The dialect's own end, with no "[DONE]" after it, is a whole answer.
        answer = [&](const HttpRequest&, int) {
            HttpReply reply = HttpReply::events({part, anthropic ? anthropicStop : openAIStop});
            reply.ending.clear();
            return reply;
        };
        const Outcome whole = run(client(kind));
        ASSERT_FALSE(whole.error);
        EXPECT_EQ(whole.text(), u"the first half"_s);
    }
}

TEST_F(LLMStreamTest, AnErrorEventEndsTheStream)
{
    answer = [](const HttpRequest&, int) {
        // The error comes inside a reply that had already begun to stream, hence the code 0 in the
        // text. What came before it stays delivered; the event after it must not be.
        return HttpReply::events({openAIDelta("content", u"par"_s), R"({"error":{"message":"model overloaded"}})",
                                  openAIDelta("content", u"never"_s)});
    };
    const Outcome out = run(client(Kind::openAICompatible));
    EXPECT_EQ(out.llmError().kind(), LLMError::Kind::http);
    EXPECT_EQ(aiErrorText(out.error), u"接口返回错误 0：model overloaded"_s);
    EXPECT_EQ(out.deltas, std::vector<StreamDelta>{StreamDelta::answer(u"par"_s)});
}

// A 400 may mean that the service does not accept the reasoning settings, so the request is sent
// again without them, once. The token limit then falls back from 14192 to 8192, as the budget is
// no longer part of it.
TEST_F(LLMStreamTest, ABadRequestIsSentOnceMoreWithoutReasoning)
{
    answer = [](const HttpRequest&, int n) {
        if (n == 1)
            return HttpReply::text(400, R"({"error":{"message":"thinking not supported"}})");
        return HttpReply::events({anthropicDelta("text", u"fine"_s)});
    };
    Outcome out = run(client(Kind::anthropic), true);
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.text(), u"fine"_s);
    ASSERT_EQ(peer.requests().size(), 2u);
    EXPECT_TRUE(body(0).contains(u"thinking"_s));
    EXPECT_FALSE(body(1).contains(u"thinking"_s));
    EXPECT_EQ(body(1)[u"max_tokens"_s].toInt(), 8192);

    // A second 400 ends with the second reply's text.
    answer = [](const HttpRequest&, int n) {
        return HttpReply::text(400, n == 3 ? R"({"error":{"message":"first"}})" : R"({"error":{"message":"second"}})");
    };
    out = run(client(Kind::anthropic), true);
    EXPECT_EQ(out.llmError().code(), 400);
    EXPECT_EQ(out.llmError().text(), u"second"_s);
    EXPECT_EQ(peer.requests().size(), 4u);

    // Without reasoning settings to drop, nothing is resent.
    for (std::optional<bool> thinking : {std::optional<bool>(), std::optional<bool>(false)}) {
        const size_t before = peer.requests().size();
        out = run(client(Kind::anthropic), thinking);
        EXPECT_EQ(out.llmError().code(), 400);
        EXPECT_EQ(peer.requests().size(), before + 1);
    }
}

TEST_F(LLMStreamTest, AQuotaErrorIsShownWithItsHintAndLogged)
{
    answer = [](const HttpRequest&, int) {
        return HttpReply::text(429, R"({"error":{"message":"You exceeded your current quota","type":"insufficient_quota"}})");
    };
    const Outcome out = run(client(Kind::openAICompatible));
    EXPECT_EQ(aiErrorText(out.error),
              u"接口返回错误 429：You exceeded your current quota\n\n这是接口那边的账户余额不够了，不是 Orlatch 的问题。"
              u"自建的 new-api 请在后台「用户管理」里给自己的账号加额度。"_s);
    const QString log = logText();
    // The log line names the host, the model and the service's message; the key must not be in it.
    EXPECT_TRUE(log.contains(u"ERROR AI request to 127.0.0.1 (test-model) failed: HTTP 429 You exceeded your current quota"_s))
        << log.toStdString();
    EXPECT_FALSE(log.contains(u"sk-test-1234"_s));
}

TEST_F(LLMStreamTest, ErrorBodiesAsTheyCame)
{
    // All 5,000 characters stay in the error object; the text for the user and the log line are
    // cut to 300.
    const QByteArray longLine(5000, 'e');
    answer = [&](const HttpRequest&, int) { return HttpReply::text(502, longLine, "text/plain"); };
    Outcome out = run(client(Kind::openAICompatible));
    EXPECT_EQ(out.llmError().text(), QString::fromLatin1(longLine));
    EXPECT_EQ(aiErrorText(out.error), u"接口返回错误 502："_s + QString(300, u'e'));
    EXPECT_TRUE(logText().contains(u"failed: HTTP 502 "_s + QString(300, u'e') + u'\n'));

    answer = [](const HttpRequest&, int) {
        return HttpReply::text(503, "<html>\n<body>Service\r\nUnavailable</body>\n</html>\n", "text/html");
    };
    out = run(client(Kind::openAICompatible));
    EXPECT_EQ(out.llmError().text(), u"<html><body>ServiceUnavailable</body></html>"_s);

    // Read to just past 2000 characters, a line at a time.
    answer = [](const HttpRequest&, int) {
        HttpReply reply;
        reply.status = 500;
        int lines = 0;
        reply.more = [lines]() mutable -> std::optional<QByteArray> {
            // An end far beyond what should be read, so a reader that does not stop fails the
            // check on the size instead of hanging.
            if (++lines > 100000)
                return std::nullopt;
            return QByteArray(99, 'z') + '\n';
        };
        return reply;
    };
    out = run(client(Kind::openAICompatible));
    // Lines count without their break, 99 characters each: 20 lines give 1,980, still not past
    // 2,000, so one more is read and 21 × 99 = 2,079.
    EXPECT_EQ(out.llmError().text().size(), 2079);
}

TEST_F(LLMStreamTest, TheKeyNeverFollowsARedirectToAnotherOrigin)
{
    // Another port is another origin.
    HttpPeer elsewhere([](const HttpRequest&) { return HttpReply::events({openAIDelta("content", u"stolen"_s)}); });
    // With a path and a query here, the expected message shows that only the origin is named to
    // the user and in the log.
    const QByteArray target = elsewhere.base().toUtf8() + "/v1/chat/completions?k=1";
    for (const int status : {301, 302, 307, 308}) {
        for (const Kind kind : {Kind::openAICompatible, Kind::anthropic}) {
            answer = [&](const HttpRequest&, int) {
                HttpReply reply = HttpReply::text(status, "{}");
                reply.headers.append({"Location", target});
                return reply;
            };
            const Outcome out = run(client(kind, u"m"_s, u"plain-key-of-the-user"_s));
            ASSERT_TRUE(out.error) << status;
            EXPECT_EQ(out.llmError().kind(), LLMError::Kind::redirected);
            EXPECT_EQ(aiErrorText(out.error),
                      u"AI 接口把请求转到了另一个地址（"_s + elsewhere.base() +
                          u"）。为了不把 API Key 交给别处，没有跟过去。如果接口真的换了地址，请在设置 › AI "
                          u"接口里改成新的接口地址。"_s);
        }
    }
    for (const HttpRequest& r : elsewhere.requests()) {
        EXPECT_FALSE(r.hasHeader("authorization"));
        EXPECT_FALSE(r.hasHeader("x-api-key"));
    }
    EXPECT_TRUE(elsewhere.requests().empty());
    const QString log = logText();
    EXPECT_TRUE(log.contains(u"ERROR AI request to 127.0.0.1 (m) was redirected to "_s + elsewhere.base() +
                             u", not followed\n"_s))
        << log.toStdString();
    EXPECT_FALSE(log.contains(u"plain-key-of-the-user"_s));
}

TEST_F(LLMStreamTest, ARedirectWithinTheOriginIsFollowedWithTheKey)
{
    answer = [this](const HttpRequest& r, int) {
        // Only the first path redirects; the new one answers, or the client would go round in
        // circles. Status 307 obliges the client to repeat the method and the body.
        if (r.path == "/v1/chat/completions") {
            HttpReply reply = HttpReply::text(307, "{}");
            reply.headers.append({"Location", peer.base().toUtf8() + "/v2/chat/completions"});
            return reply;
        }
        return HttpReply::events({openAIDelta("content", u"moved"_s)});
    };
    const Outcome out = run(client(Kind::openAICompatible));
    ASSERT_FALSE(out.error) << aiErrorText(out.error).toStdString();
    EXPECT_EQ(out.text(), u"moved"_s);
    ASSERT_EQ(peer.requests().size(), 2u);
    EXPECT_EQ(peer.requests()[1].method, "POST");
    EXPECT_EQ(peer.requests()[1].header("authorization"), "Bearer sk-test-1234");
    EXPECT_EQ(peer.requests()[1].body, peer.requests()[0].body);
}

TEST_F(LLMStreamTest, NoConnectionIsPassedOn)
{
    // Listening once and closing gives a port that was free a moment ago, so the connection is
    // refused without relying on a fixed number.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    ProviderProfile p = ProviderProfile::custom();
    p.baseURL = u"http://127.0.0.1:"_s + QString::number(port) + u"/v1"_s;
    p.model = u"m"_s;
    const Outcome out = run(LLMClient(p, {}));
    ASSERT_TRUE(out.error);
    EXPECT_EQ(aiErrorText(out.error),
              u"连不上 AI 接口。检查网络，以及设置 › AI 接口里的接口地址对不对，然后点「重试」。"_s);
    EXPECT_THROW(std::rethrow_exception(out.error), NetworkError);
}

TEST_F(LLMStreamTest, TheLocalProfileGoesThroughTheRuntime)
{
    LLMClient local(ProviderProfile::localAI(), {});
    local.limits = {400ms, 400ms, 300ms, 20ms};
    // No runtime is set yet, so the call has to end in an error of its own.
    Outcome out = run(local);
    EXPECT_EQ(out.llmError().kind(), LLMError::Kind::notConfigured);
    EXPECT_EQ(out.llmError().userText(), u"本机 AI 没有准备好。"_s);

    TestRuntime runtime;
    runtime.base = peer.base();
    LLMClient::setLocalRuntime(&runtime);
    answer = [](const HttpRequest&, int) { return HttpReply::events({openAIDelta("content", u"local"_s)}); };
    out = run(local, true);
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.text(), u"local"_s);
    EXPECT_EQ(runtime.acquired, 1);
    EXPECT_EQ(runtime.released, 1);
    const HttpRequest& r = peer.requests().at(0);
    EXPECT_EQ(r.path, "/v1/chat/completions");
    EXPECT_EQ(r.header("authorization"), "Bearer local-key");
    EXPECT_EQ(body(0)[u"model"_s].toString(), u"Qwen3.5 4B"_s);
    EXPECT_EQ(body(0)[u"top_k"_s].toInt(), 20);
    // Reasoning was asked for, but the local profile sends no such setting although the model name
    // begins like those that get one.
    EXPECT_FALSE(body(0).contains(u"enable_thinking"_s));
}

// Were the clock started at acquire, the 900 ms hold would use up the limit and cause a second
// acquire; the count of one shows that it starts at pastHold.
TEST_F(LLMStreamTest, WaitingOutARecordingDoesNotCountAgainstTheLimit)
{
    TestRuntime runtime;
    runtime.base = peer.base();
    runtime.holdFor = 900ms;  // more than twice the first-reply limit
    LLMClient::setLocalRuntime(&runtime);
    answer = [](const HttpRequest&, int) { return HttpReply::events({openAIDelta("content", u"after the hold"_s)}); };
    LLMClient local(ProviderProfile::localAI(), {});
    local.limits = {400ms, 400ms, 300ms, 20ms};
    const Outcome out = run(local);
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.text(), u"after the hold"_s);
    EXPECT_EQ(runtime.acquired, 1);
    EXPECT_EQ(peer.requests().size(), 1u);
}

// The first attempt runs out after 400 ms, while the start still needs 700 ms; the second acquire
// finds startFor at zero and goes through. The peer sees one request, because the first attempt
// did not get as far as sending.
TEST_F(LLMStreamTest, StartingTheLocalServerCountsAgainstTheLimit)
{
    TestRuntime runtime;
    runtime.base = peer.base();
    runtime.startFor = 700ms;
    LLMClient::setLocalRuntime(&runtime);
    answer = [](const HttpRequest&, int) { return HttpReply::events({openAIDelta("content", u"second"_s)}); };
    LLMClient local(ProviderProfile::localAI(), {});
    local.limits = {400ms, 400ms, 300ms, 20ms};
    const Outcome out = run(local);
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.text(), u"second"_s);
    EXPECT_EQ(runtime.acquired, 2);
    EXPECT_TRUE(waitUntil([&] { return runtime.released == 2; }));  // the late first one too
    EXPECT_EQ(peer.requests().size(), 1u);
}

TEST_F(LLMStreamTest, DroppingTheStreamEndsTheCall)
{
    TestRuntime runtime;
    runtime.base = peer.base();
    LLMClient::setLocalRuntime(&runtime);
    answer = [](const HttpRequest&, int) {
        HttpReply reply = HttpReply::events({openAIDelta("content", u"a"_s)});
        reply.hang = true;
        return reply;
    };
    LLMClient local(ProviderProfile::localAI(), {});
    std::unique_ptr<LLMStream> stream(local.stream(u"s"_s, u"u"_s, false));
    // One delta in hand proves that the call is under way, with the server acquired, before the
    // stream is dropped.
    ASSERT_TRUE(waitUntil([&] { return !stream->take().empty(); }));
    stream.reset();
    // The release may come a little after the stream is gone, so it is waited for and not checked
    // at once.
    EXPECT_TRUE(waitUntil([&] { return runtime.released == 1; }));
    EXPECT_EQ(runtime.acquired, 1);
}
