#pragma once

#include "base/NextTurn.h"
#include "captions/TranscriptLanguage.h"
#include "ui/session/commands/MenuRows.h"

#include <QObject>
#include <QString>

class SessionPane;

// The page's share-and-export menu: copying what the selected tab shows (plain or
// Markdown with links back into the app), the export files of the whole recording
// (Markdown, plain text, marks with their slides, subtitles, and the same with the
// stored translation), and, for online recordings, the web report on this machine
// and online. Its lines are rebuilt, once a turn, from the files and jobs as the page
// read them, the page's tab and the share client; trigger() runs a line's command.
class ShareMenu : public QObject {
    Q_OBJECT
    Q_PROPERTY(MenuRows* rows READ rows CONSTANT)
    // The recording has an online page: the badge on the menu's face.
    Q_PROPERTY(bool shared READ shared NOTIFY sharedChanged)
    // Copy as Markdown (Ctrl+Shift+C) can act.
    Q_PROPERTY(bool markdownCopyEnabled READ markdownCopyEnabled NOTIFY rowsChanged)

public:
    static constexpr int copiedMs = 1500;

    explicit ShareMenu(SessionPane& page, QObject* parent = nullptr);

    MenuRows* rows() { return &rows_; }
    bool shared() const { return shared_; }
    bool markdownCopyEnabled() const { return rows_.offers(QStringLiteral("copyMarkdown")); }

    // Runs the command of a line; nothing for a line the menu does not offer now.
    Q_INVOKABLE void trigger(const QString& key);
    // The lines read again now (also on their own after each change, once a turn).
    Q_INVOKABLE void refresh();

    void copyPlain();
    void copyMarkdown();
    void exportMarkdown();
    void exportTranscriptText(TranscriptLanguage language);
    void exportSubtitles(bool vtt, bool bilingual);
    void exportMarks();
    void setShared(bool on);
    void openOnlineReport();
    void updateOnlineReport();

signals:
    void sharedChanged();
    void rowsChanged();

private:
    void copy(bool markdown);
    bool reportBusy() const;
    void saveFlow(const std::optional<QString>& text, const QString& suffix, const QString& extension,
                  const QString& message);

    SessionPane& page_;
    MenuRows rows_;
    bool shared_ = false;
    NextTurn refresh_;
};
