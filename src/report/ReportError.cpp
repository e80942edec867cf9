/*
 * Turns a report failure's kind into translated text for the user, kept as what().
 */
#include "report/ReportError.h"

ReportError::ReportError(Kind kind) : std::runtime_error(userText(kind).toStdString()), kind_(kind) {}

QString ReportError::userText(Kind kind)
{
    switch (kind) {
    case Kind::badOutline:
        return tr("模型没有按要求的格式返回提纲，请重试一次，或在设置里换一个模型。");
    }
    return {};
}
