#pragma once

#include "library/Mark.h"
#include "library/SessionMeta.h"
#include "library/Slide.h"
#include "library/TranscriptEdits.h"
#include "ui/session/SessionPane.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppModel;
class MediaPlayer;
class PlayerWindow;
class SessionPane;
class ShareCenter;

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

// The recording page's state as its menus, keys, panels, slides and automation see it:
// a view of the page's own values (SessionPane keeps them, for its frame and its
// transcript tab too), each with a setter that announces the change through
// changed(). Main thread only.
class PageState : public QObject {
    Q_OBJECT

public:
    PageState(SessionPane& pane, ShareCenter& sharing, PageDialogs& dialogs, QObject* parent = nullptr);

    SessionPane& pane() const { return pane_; }
    AppModel& model() const;
    const SessionMeta& meta() const;
    QString id() const { return meta().id; }
    bool online() const;
    MediaPlayer& player() const;
    ShareCenter& sharing() const { return sharing_; }
    PageDialogs& dialogs() const { return dialogs_; }

    // True while the recorder records this very recording.
    bool beingRecorded() const;
    // report.json reads (current or not).
    bool hasReport() const;

    // "summary", "transcript", "slides" or "ask".
    QString tab() const;
    void setTab(const QString& tab);
    bool showRaw() const;
    void setShowRaw(bool raw);
    bool showText() const;
    void setShowText(bool on);
    bool copied() const;
    void setCopied(bool on);

    // "hidden", "page" or "window".
    QString videoPlace() const;
    void setVideoPlace(const QString& place);
    // The setting "videoAutoShow": 0 never decided, 1 shown, 2 hidden by the user.
    int videoAutoShow() const;
    void setVideoAutoShow(int value);
    // The detached player window while it is open (owned by the page's player hookup).
    PlayerWindow* playerWindow() const;
    void setPlayerWindow(PlayerWindow* window);

    std::optional<double> source() const;
    void setSource(std::optional<double> seconds);
    void setScrollTarget(std::optional<double> start);
    std::optional<double> scrollTarget() const;

    std::optional<Slide> openSlide() const;
    void setOpenSlide(const std::optional<Slide>& slide);

    bool askOpen() const;
    void setAskOpen(bool open);
    std::optional<QDateTime> shownAsk() const;
    void setShownAsk(const std::optional<QDateTime>& at);
    QString asking() const;
    void setAsking(const QString& question);
    QString question() const;
    void setQuestion(const QString& text);
    bool askFocused() const;
    void setAskFocused(bool focused);
    bool quickShown() const;
    void setQuickShown(bool shown);
    bool quickHovered() const;
    void setQuickHovered(bool hovered);
    QStringList customQuick() const;
    void setCustomQuick(const QStringList& questions);

    // The transcript's find bar: open with a query (none keeps an open bar's, else ""), step, close.
    std::optional<QString> find() const;
    void openFind(const std::optional<QString>& query);
    void stepFind(int step);
    void closeFind();
    int findIndex() const;

    bool onlyMarks() const;
    void setOnlyMarks(bool on);
    std::optional<MarkKind> markFilter() const;
    void setMarkFilter(const std::optional<MarkKind>& kind);

    std::optional<int> hoveredParagraph() const;
    void setHoveredParagraph(std::optional<int> paragraph);
    // The paragraph editor on the paragraph starting at `start` with `text`; none closes it.
    std::optional<double> editingStart() const;
    QString editText() const;
    void editParagraph(std::optional<double> start, const QString& text);

    // The undo offer of the last hand edit.
    static constexpr int undoOfferMs = 8000;
    std::optional<SessionPane::UndoEntry> undoEdits() const;
    // Remembers the stored hand edits under `label` for 8 s (a newer offer replaces it).
    void offerUndo(const QString& label);
    // The edits the change left stored, once it is made.
    void setUndoAfter(const TranscriptEdits& after);
    void clearUndo();

    // The page's review mark at the playback time.
    void markAtPlayback();
    // A link clicked in the page's texts, through the page's one link handler.
    bool openLink(const QString& link);

signals:
    // Any of the values above changed.
    void changed();

protected:
    void announce() { emit changed(); }

private:
    SessionPane& pane_;
    ShareCenter& sharing_;
    PageDialogs& dialogs_;
};
