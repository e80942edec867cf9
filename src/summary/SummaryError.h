#pragma once

#include <QCoreApplication>
#include <QString>

#include <stdexcept>

// A summary that must not be kept. what() is the user's text, so every reader
// of AI errors shows it as it is.
class SummaryError : public std::runtime_error {
    Q_DECLARE_TR_FUNCTIONS(SummaryError)

public:
    enum class Kind {
        cutOff,  // the model stopped at its length limit
    };

    explicit SummaryError(Kind kind);

    Kind kind() const { return kind_; }
    static QString userText(Kind kind);

private:
    Kind kind_;
};
