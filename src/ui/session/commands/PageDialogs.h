#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A save the user is asked for: the file's suggested name, its one extension and the line
// the dialog shows (empty: none).
struct SaveRequest {
    QString name;
    QString extension;  // "md", "txt", "srt", "vtt"
    QString message;
    bool operator==(const SaveRequest&) const = default;
};

// The questions the page's commands ask. Each answers through its callback, later; nothing waits.
class PageDialogs {
public:
    virtual ~PageDialogs() = default;
    // `answered` gets the index of the button chosen, -1 when closed without one; the first is the default.
    virtual void ask(const QString& message, const QString& informative, const QStringList& buttons,
                     std::function<void(int)> answered) = 0;
    // The desktop's save dialog; `chosen` gets the file, none when cancelled.
    virtual void chooseSaveFile(const SaveRequest& request, std::function<void(std::optional<QString>)> chosen) = 0;
    // A web address (http or https only) in the desktop's browser.
    virtual void openAddress(const QString& address) = 0;
};
