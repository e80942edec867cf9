#pragma once

#include <QCoreApplication>
#include <QString>

#include <stdexcept>

// How a model call failed, each case with the text the user reads.
class LLMError : public std::runtime_error {
    Q_DECLARE_TR_FUNCTIONS(LLMError)

public:
    enum class Kind {
        notConfigured,  // `text` is the finished user message
        http,           // `code` is the HTTP status, or 0 for an error inside a good reply
        empty,          // the service answered without any text
        stalled,        // the reply stopped arriving, and the one retry stopped too
        redirected,     // the service sent the call to another origin, `text`; it was not followed
    };

    static LLMError notConfigured(const QString& text);
    static LLMError http(int code, const QString& text);
    static LLMError empty();
    static LLMError stalled();
    static LLMError redirected(const QString& origin);

    Kind kind() const { return kind_; }
    int code() const { return code_; }
    const QString& text() const { return text_; }
    QString userText() const;

private:
    LLMError(Kind kind, int code, QString text);

    Kind kind_;
    int code_ = 0;
    QString text_;
};
