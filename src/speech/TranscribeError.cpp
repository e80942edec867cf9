/*
 * Builds the exception's plain what() text and its translated user message from one locale.
 */
#include "speech/TranscribeError.h"

// The base is initialised before locale is moved into the member, so it still reads the full
// string.
TranscribeError::TranscribeError(QString locale)
    : std::runtime_error("unsupported speech language " + locale.toStdString()), locale_(std::move(locale))
{
}

QString TranscribeError::userText() const { return tr("这台电脑的语音识别不支持「%1」。").arg(locale_); }
