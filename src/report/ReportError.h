#pragma once

#include <QCoreApplication>
#include <QString>

#include <stdexcept>

// A report that cannot be written. what() is the user's text.
class ReportError : public std::runtime_error {
    Q_DECLARE_TR_FUNCTIONS(ReportError)

public:
    enum class Kind {
        badOutline,  // the outline reply gave no usable chapter
    };

    explicit ReportError(Kind kind);

    Kind kind() const { return kind_; }
    static QString userText(Kind kind);

private:
    Kind kind_;
};
