#pragma once

#include "base/NextTurn.h"
#include "base/RowListModel.h"
#include "library/Slide.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class SessionPane;

// The slides tab: the slides captured from the recording's screen video, each a
// picture with its time and its text, and the job that finds them in the video (for
// the first time, or again). A slide opens large in the gallery, plays the recording
// from its time, gives its text to the clipboard or is deleted. Main thread only.
class SlidesTab : public QObject {
    Q_OBJECT
    Q_PROPERTY(RowListModel* slides READ slides CONSTANT)
    Q_PROPERTY(bool idle READ idle NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(bool descriptionShown READ descriptionShown NOTIFY changed)
    Q_PROPERTY(bool canExtractAgain READ canExtractAgain NOTIFY changed)
    Q_PROPERTY(bool emptyShown READ emptyShown NOTIFY changed)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY changed)
    Q_PROPERTY(bool playable READ playable NOTIFY changed)

public:
    explicit SlidesTab(SessionPane& page, QObject* parent = nullptr);

    RowListModel* slides() { return &rows_; }
    bool idle() const { return !progress_.has_value(); }
    // "正在从视频里找幻灯片…<p>%", p the fraction done × 100 taken down to a whole number.
    QString progressText() const;
    bool descriptionShown() const { return idle() && !list_.empty(); }
    bool canExtractAgain() const { return descriptionShown() && hasVideo_; }
    bool emptyShown() const { return idle() && list_.empty(); }
    bool hasVideo() const { return hasVideo_; }
    bool playable() const;

    const std::vector<Slide>& list() const { return list_; }
    std::optional<Slide> slide(const QString& file) const;

    Q_INVOKABLE void open(const QString& file);
    Q_INVOKABLE void playFrom(const QString& file);
    Q_INVOKABLE void copyText(const QString& file);
    Q_INVOKABLE void remove(const QString& file);
    // "从视频里提取幻灯片" and "重新从视频提取".
    Q_INVOKABLE void extract();
    Q_INVOKABLE void refresh();

    static QString progressText(double fraction);

signals:
    void changed();

private:
    SessionPane& page_;
    RowListModel rows_;
    std::vector<Slide> list_;
    std::optional<double> progress_;
    bool hasVideo_ = false;
    NextTurn refresh_;
};
