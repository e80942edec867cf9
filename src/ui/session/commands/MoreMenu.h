#pragma once

#include "ui/session/commands/MenuRows.h"

#include <QObject>
#include <QString>

#include <optional>

class PageState;

// The page's more menu: switching the summary tab between the web report and the
// text summary, rebuilding the report, separating speakers, transcribing again in
// another language (its submenu), restoring the earlier transcript, removing all
// hand edits, showing the recording in the file manager, the video's group (another
// player, black bars, delete) and moving the recording to the Trash. The lines follow
// the recording's files and jobs; each destructive command asks first.
class MoreMenu : public QObject {
    Q_OBJECT
    Q_PROPERTY(MenuRows* rows READ rows CONSTANT)
    // The submenu of "换识别语言重新转写".
    Q_PROPERTY(MenuRows* languages READ languages CONSTANT)

public:
    explicit MoreMenu(PageState& page, QObject* parent = nullptr);

    MenuRows* rows() { return &rows_; }
    MenuRows* languages() { return &languages_; }

    Q_INVOKABLE void trigger(const QString& key);
    // A line of the language submenu ("lang:<locale id>").
    Q_INVOKABLE void chooseLanguage(const QString& key);
    Q_INVOKABLE void refresh();

    // Asks first when the transcript has hand edits; none: the recording's own language.
    void retranscribe(const std::optional<QString>& locale);
    void removeHandEdits(int count);
    void deleteVideo();

    // The file's size as the interface's locale writes it ("1.2 MB"); 0 bytes when unreadable.
    static QString fileSizeText(const QString& path);

private:
    void scheduleRefresh();
    bool summaryJobRunning() const;
    bool transcriptBusy() const;

    PageState& page_;
    MenuRows rows_;
    MenuRows languages_;
    bool refreshQueued_ = false;
};
