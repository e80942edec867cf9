#pragma once

#include <QCoreApplication>
#include <QString>

#include <stdexcept>

// The failures of a question over all recordings that come from the library and
// the search rather than from the language model.
class AskAllError : public std::runtime_error {
    Q_DECLARE_TR_FUNCTIONS(AskAllError)

public:
    enum class Case { noRecordings, emptyScope, nothingFound };
    explicit AskAllError(Case c) : std::runtime_error("ask all"), case_(c) {}

    Case which() const { return case_; }
    // In the interface language, each time it is asked for.
    QString errorDescription() const
    {
        switch (case_) {
        case Case::noRecordings: return tr("还没有带转写稿的录音。");
        case Case::emptyScope: return tr("这个范围里没有录音。换一个范围再问。");
        case Case::nothingFound: return tr("录音里没有找到和这个问题有关的内容。换个说法试试。");
        }
        return {};
    }

private:
    Case case_;
};
