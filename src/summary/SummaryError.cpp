/*
 * Turns an error kind into its translated text on construction, which what() then carries as
 * UTF-8.
 */
#include "summary/SummaryError.h"

SummaryError::SummaryError(Kind kind) : std::runtime_error(userText(kind).toStdString()), kind_(kind) {}

QString SummaryError::userText(Kind kind)
{
    switch (kind) {
    case Kind::cutOff:
        return tr("模型的回答写到长度上限被截断了，总结不完整，没有保存。请重试一次，或在设置 › AI 接口里换一个上下文更长的模型。");
    }
    return {};
}
