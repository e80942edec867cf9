#pragma once

#include "base/NextTurn.h"
#include "ui/session/commands/MenuRows.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class SessionPane;

// The page's more menu: switching the summary tab between the web report and the
// text summary, rebuilding the report, separating speakers, transcribing again in
// another language (its submenu), restoring the earlier transcript, removing all
// hand edits, showing the recording in the file manager, the video's group (another
// player, black bars, delete) and moving the recording to the Trash. The lines follow
// the page's files and jobs as the page read them; each destructive command asks first.
class MoreMenu : public QObject {
    Q_OBJECT
    Q_PROPERTY(MenuRows* rows READ rows CONSTANT)
    // The submenu of "换识别语言重新转写": the languages with a model here first.
    Q_PROPERTY(MenuRows* languages READ languages CONSTANT)

public:
    explicit MoreMenu(SessionPane& page, QObject* parent = nullptr);

    MenuRows* rows() { return &rows_; }
    MenuRows* languages() { return &languages_; }

    Q_INVOKABLE void trigger(const QString& key);
    // A line of the language submenu ("lang:<locale id>").
    Q_INVOKABLE void chooseLanguage(const QString& key);
    // The lines read again now (also on their own after each change, once a turn).
    Q_INVOKABLE void refresh();

    void removeHandEdits(int count);
    void deleteVideo();

private:
    void refreshLanguages();
    QCoro::Task<> lookAtModels();
    bool summaryJobRunning() const;
    bool transcriptBusy() const;

    SessionPane& page_;
    MenuRows rows_;
    MenuRows languages_;
    QString languagesFor_;  // the locale the submenu's check mark was put on
    std::optional<QSet<QString>> installed_;  // the languages with a model here, once looked at
    NextTurn refresh_;
};
