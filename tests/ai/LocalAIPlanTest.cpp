/*
 * Pins the fixed values and pure rules behind the on-device model: sampling JSON, context size,
 * waits, download resume, disk space and memory limits, model file locations, server arguments and
 * error texts. The expected values are written out as literals, so a changed constant fails here
 * until the literal is changed too. Nothing here starts a server or opens a connection. The
 * ModelSpec tests that touch files or paths create a TempHome first and build their expected paths
 * from AppPaths::defaultRoot().
 */
#include "ai/LLMClient.h"
#include "ai/LocalAIError.h"
#include "ai/LocalAIPlan.h"
#include "ai/LocalAIServer.h"
#include "ai/ModelSpec.h"
#include "core/AppPaths.h"
#include "support/TempHome.h"

#include "support/Testing.h"

#include <chrono>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

TEST(LocalAIPlan, SamplingFieldsKeepTheirJsonTypes)
{
    // The comparison is on the written text, so key order and number form count as well: 8192, 20
    // and 0 must appear without a decimal point.
    EXPECT_EQ(Json::write(LocalAIPlan::sampling(8192)),
              R"({"max_tokens":8192,"temperature":0.7,"top_p":0.8,"top_k":20,"min_p":0,"presence_penalty":1.5})");
}

TEST(LocalAIPlan, ServingValues)
{
    // llama-server's -c is the total shared by all slots, which is why the product matters: the
    // chat arguments below pass 48000 with -np 2, or 24000 tokens for each slot.
    EXPECT_EQ(LocalAIPlan::contextTokens * LocalAIPlan::parallelSlots, 48000);
    EXPECT_EQ(LocalAIPlan::modelName, u"Qwen3.5 4B"_s);
}

// The waits the product runs with: the defaults that the client and the server start from.
TEST(LocalAIPlan, ServingTimes)
{
    const StallLimits stall;
    const LocalAIServer::Timing server;
    const std::tuple<const char*, std::chrono::milliseconds, std::chrono::milliseconds> cases[] = {
        {"first reply", stall.firstReply, 180s},
        {"first local reply", stall.localFirstReply, 300s},
        {"between pieces", stall.between, 90s},
        {"stall check", stall.tick, 1s},
        {"hold step", server.holdStep, 2s},
        {"health poll", server.healthPoll, 500ms},
        {"health deadline", server.healthDeadline, 120s},
        {"idle stop", server.idle, 300s},
    };
    for (const auto& [name, actual, expected] : cases)
        EXPECT_EQ(actual, expected) << name;
    // The plan's values are the ones in use.
    EXPECT_EQ(stall.localFirstReply, std::chrono::duration<double>(LocalAIPlan::firstReplySeconds));
    // Durations of different units compare by value, so milliseconds can be checked against the
    // plan's seconds held as a double.
    EXPECT_EQ(server.idle, std::chrono::duration<double>(LocalAIPlan::idleSeconds));
}

TEST(LocalAIPlan, ResumeRule)
{
    using R = LocalAIPlan::Resume;
    // Each row is HTTP status, bytes already on disk and expected plan, for a file of 10 bytes. A
    // 206 appends only to a real part such as 5; with 0, 10 or 11 bytes it starts over. A 416
    // means complete only when exactly 10 bytes are there. A 200 restarts even with 5 bytes,
    // because its body is the whole file.
    const std::tuple<int, qint64, R> cases[] = {
        {206, 5, R::append}, {206, 0, R::restart}, {206, 10, R::restart}, {206, 11, R::restart},
        {416, 10, R::complete}, {416, 11, R::restart}, {416, 3, R::restart}, {200, 5, R::restart},
        {500, 5, R::restart},
    };
    for (const auto& [status, have, plan] : cases)
        EXPECT_EQ(LocalAIPlan::resume(status, have, 10), plan) << status << " " << have;
}

TEST(LocalAIPlan, SpaceAndMemoryRules)
{
    // The result is the bytes still missing plus a reserve of 1,000,000,000.
    EXPECT_EQ(LocalAIPlan::neededBytes(0, LocalAIPlan::chatModelBytes), 3'740'937'888);
    // A negative count on disk is taken as 0, so all 100 bytes are still needed.
    EXPECT_EQ(LocalAIPlan::neededBytes(-5, 100), 1'000'000'100);
    // Having more than the total leaves 0 missing, not -400, and the reserve stays whole.
    EXPECT_EQ(LocalAIPlan::neededBytes(500, 100), 1'000'000'000);
    // The limit is inclusive: exactly 8 GiB (8 × 1024³) is low, one byte more is not.
    EXPECT_TRUE(LocalAIPlan::isLowMemory(8'589'934'592));
    EXPECT_FALSE(LocalAIPlan::isLowMemory(8'589'934'593));
}

TEST(ModelSpec, PlacesUnderTheDefaultRoot)
{
    TempHome home;
    const ModelSpec& chat = ModelSpec::chat();
    EXPECT_EQ(chat.modelFile(), AppPaths::defaultRoot() + u"/Models/LLM/Qwen3.5-4B-Q4_K_M.gguf"_s);
    EXPECT_EQ(chat.partialFile(), chat.modelFile() + u".part"_s);
    EXPECT_EQ(chat.pidFile(), AppPaths::defaultRoot() + u"/Models/LLM/server.pid"_s);
    EXPECT_EQ(ModelSpec::embedding().modelFile(),
              AppPaths::defaultRoot() + u"/Models/Embedding/Qwen3-Embedding-0.6B-Q8_0.gguf"_s);
    EXPECT_EQ(chat.fileBytes, 2'740'937'888);
    EXPECT_EQ(ModelSpec::embedding().fileBytes, 639'150'592);
}

TEST(ModelSpec, InstalledMeansTheExactSize)
{
    TempHome home;
    ModelSpec spec = ModelSpec::chat();
    // Shrinking the expected size on a copy lets tiny files play the model: no file and 3 bytes
    // both fail, 4 bytes pass.
    spec.fileBytes = 4;
    EXPECT_FALSE(spec.isInstalled());
    writeFile(spec.modelFile(), "abc");
    EXPECT_FALSE(spec.isInstalled());
    writeFile(spec.modelFile(), "abcd");
    EXPECT_TRUE(spec.isInstalled());
}

TEST(ModelSpec, ServerArgumentsCarryNoKey)
{
    TempHome home;
    const QString chatModel = ModelSpec::chat().modelFile();
    // The whole list is compared, so any extra argument, a key included, fails the test.
    EXPECT_EQ(ModelSpec::chat().serverArguments(4321),
              (QStringList{u"-m"_s, chatModel, u"--host"_s, u"127.0.0.1"_s, u"--port"_s, u"4321"_s, u"-c"_s,
                           u"48000"_s, u"-np"_s, u"2"_s, u"-ngl"_s, u"99"_s, u"--jinja"_s, u"--reasoning"_s,
                           u"off"_s, u"--no-webui"_s}));
    // Context, batch and micro-batch are equal because llama-server needs a pooled embedding input
    // to fit in one micro-batch.
    EXPECT_EQ(ModelSpec::embedding().serverArguments(9),
              (QStringList{u"-m"_s, ModelSpec::embedding().modelFile(), u"--host"_s, u"127.0.0.1"_s, u"--port"_s,
                           u"9"_s, u"--embedding"_s, u"--pooling"_s, u"last"_s, u"-c"_s, u"8192"_s, u"-b"_s,
                           u"8192"_s, u"-ub"_s, u"8192"_s, u"-ngl"_s, u"99"_s, u"--no-webui"_s}));
}

TEST(LocalAIError, UserTexts)
{
    using K = LocalAIError::Kind;
    EXPECT_EQ(LocalAIError::http(503).userText(), u"下载服务器返回错误 503，稍后再试。"_s);
    EXPECT_EQ(LocalAIError::serverFailed(u"两分钟内没有准备好。"_s).userText(), u"本机 AI 没能启动：两分钟内没有准备好。"_s);
    EXPECT_EQ(LocalAIError::of(K::badChecksum).userText(), u"下载的模型文件不完整或被改动过，已删掉。请重新下载。"_s);
    EXPECT_EQ(LocalAIError::of(K::noSource).userText(), u"没有可用的下载地址。"_s);
    EXPECT_EQ(LocalAIError::of(K::notInstalled).userText(), u"本机 AI 的模型还没下载。打开设置 › AI 接口下载。"_s);
    EXPECT_EQ(LocalAIError::of(K::searchNotInstalled).userText(), u"查找模型还没下载。"_s);
    EXPECT_TRUE(LocalAIError::of(K::serverMissing).userText().contains(u"llama-server"_s));
}
