#pragma once

#include "base/NextTurn.h"
#include "base/RowListModel.h"
#include "library/Slide.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class SessionPane;

// The dark view over the whole page in which the recording's slides are looked
// through one at a time: the large picture with arrows, what was being said while
// it showed (or the text read from it), playing from there, the filmstrip of all
// slides, and copying the picture, the transcript, the file manager, deleting and
// closing. It shows while the page's open slide is one of the recording's.
class SlideGallery : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(int index READ index WRITE choose NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QUrl image READ image NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(bool canPlay READ canPlay NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(RowListModel* strip READ strip CONSTANT)

public:
    static constexpr int copiedMs = 1200;
    static constexpr int captionLimit = 70;

    explicit SlideGallery(SessionPane& page, QObject* parent = nullptr);

    bool shown() const { return shown_; }
    int index() const { return index_; }
    int count() const { return int(slides_.size()); }
    QString positionText() const;
    QUrl image() const;
    QString caption() const;
    bool canPlay() const;
    bool copied() const { return copied_; }
    RowListModel* strip() { return &strip_; }
    std::optional<Slide> current() const;

    // What was said while the slide showed: the first readable paragraph ending after it.
    std::optional<QString> said(const Slide& slide) const;

    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void step(int direction);
    Q_INVOKABLE void play();
    // The picture at full size onto the clipboard, as an image.
    Q_INVOKABLE void copyImage();
    Q_INVOKABLE void showInTranscript();
    Q_INVOKABLE void reveal();
    Q_INVOKABLE void remove();
    Q_INVOKABLE void close();
    Q_INVOKABLE void refresh();

signals:
    void changed();
    void copiedChanged();

private:
    QCoro::Task<> copyImageTask();
    QString imageFile(const Slide& slide) const;

    SessionPane& page_;
    RowListModel strip_;
    std::vector<Slide> slides_;
    std::optional<Slide> opened_;  // the page's open slide the index was taken for
    int index_ = 0;
    bool shown_ = false;
    bool copied_ = false;
    NextTurn refresh_;
};
