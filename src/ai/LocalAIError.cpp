#include "ai/LocalAIError.h"

#include "core/AppLog.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The English form for the log.
std::string describe(LocalAIError::Kind kind, int code, const QString& detail)
{
    switch (kind) {
    case LocalAIError::Kind::http:
        return "HTTP " + std::to_string(code);
    case LocalAIError::Kind::serverFailed:
        return "the server did not start: " + detail.toStdString();
    case LocalAIError::Kind::serverMissing:
        return "llama-server is not installed";
    case LocalAIError::Kind::badChecksum:
        return "the file's SHA-256 does not match";
    case LocalAIError::Kind::noSource:
        return "no download source";
    case LocalAIError::Kind::noDigest:
        return "the publisher's SHA-256 of the file could not be read";
    case LocalAIError::Kind::notInstalled:
        return "the chat model is not downloaded";
    case LocalAIError::Kind::searchNotInstalled:
        return "the search model is not downloaded";
    }
    return "local AI error";
}

}  // namespace

LocalAIError::LocalAIError(Kind kind, int code, QString detail)
    : std::runtime_error(describe(kind, code, detail)), kind_(kind), code_(code), detail_(std::move(detail))
{
}

LocalAIError LocalAIError::http(int code) { return {Kind::http, code, {}}; }
// The detail may quote the server's answer, which may repeat its key.
LocalAIError LocalAIError::serverFailed(const QString& detail) { return {Kind::serverFailed, 0, AppLog::mask(detail)}; }
LocalAIError LocalAIError::of(Kind kind) { return {kind, 0, {}}; }

QString LocalAIError::userText() const
{
    switch (kind_) {
    case Kind::http:
        return tr("下载服务器返回错误 %1，稍后再试。").arg(code_);
    case Kind::serverFailed:
        return tr("本机 AI 没能启动：") + detail_;
    case Kind::serverMissing:
        return tr("本机 AI 组件 llama-server 没有安装。请安装 llama.cpp 的 llama-server（放进 PATH，或放在 Orlatch "
                  "的 libexec/orlatch 文件夹里），然后再试。");
    case Kind::badChecksum:
        return tr("下载的模型文件不完整或被改动过，已删掉。请重新下载。");
    case Kind::noSource:
        return tr("没有可用的下载地址。");
    case Kind::noDigest:
        return tr("拿不到模型发布方公布的校验值（SHA-256），没法确认下载的文件完好，所以没有下载。稍后再试。");
    case Kind::notInstalled:
        return tr("本机 AI 的模型还没下载。打开设置 › AI 接口下载。");
    case Kind::searchNotInstalled:
        return tr("查找模型还没下载。");
    }
    return {};
}
