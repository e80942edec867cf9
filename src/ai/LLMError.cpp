#include "ai/LLMError.h"

#include "base/Graphemes.h"
#include "core/AppLog.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

std::string describe(LLMError::Kind kind, int code)
{
    switch (kind) {
    case LLMError::Kind::notConfigured:
        return "the profile is not configured";
    case LLMError::Kind::http:
        return "HTTP " + std::to_string(code);
    case LLMError::Kind::empty:
        return "the reply had no text";
    case LLMError::Kind::stalled:
        return "the reply stalled twice";
    case LLMError::Kind::redirected:
        return "redirected to another origin";
    }
    return "model call failed";
}

}  // namespace

LLMError::LLMError(Kind kind, int code, QString text)
    : std::runtime_error(describe(kind, code)), kind_(kind), code_(code), text_(std::move(text))
{
}

LLMError LLMError::notConfigured(const QString& text) { return {Kind::notConfigured, 0, text}; }
// A service may repeat the request's key in its answer ("Incorrect API key provided: sk-…"):
// the text is masked as the log masks it, once, before it is shown or sent anywhere.
LLMError LLMError::http(int code, const QString& text) { return {Kind::http, code, AppLog::mask(text)}; }
LLMError LLMError::empty() { return {Kind::empty, 0, {}}; }
LLMError LLMError::stalled() { return {Kind::stalled, 0, {}}; }
LLMError LLMError::redirected(const QString& origin) { return {Kind::redirected, 0, origin}; }

QString LLMError::userText() const
{
    switch (kind_) {
    case Kind::notConfigured:
        return text_;
    case Kind::http: {
        QString message = tr("接口返回错误 %1：%2").arg(code_).arg(Graphemes::prefix(text_, 300));
        if (text_.contains(u"额度"_s) || text_.toLower().contains(u"quota"_s))
            message += u"\n\n"_s + tr("这是接口那边的账户余额不够了，不是 Orlatch 的问题。自建的 new-api "
                                      "请在后台「用户管理」里给自己的账号加额度。");
        return message;
    }
    case Kind::empty:
        return tr("接口没有返回内容。");
    case Kind::stalled:
        return tr("AI 接口几分钟没有回应，已经自动重试过一次。可能是接口那边卡住了，稍后再试，或在设置里换一个接口。");
    case Kind::redirected:
        return tr("AI 接口把请求转到了另一个地址（%1）。为了不把 API Key 交给别处，没有跟过去。"
                  "如果接口真的换了地址，请在设置 › AI 接口里改成新的接口地址。")
            .arg(text_);
    }
    return {};
}
