#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class SessionPane;

// The summary tab: the outline row, the summary's error, and one of four states:
// the progress of a running job with the text it has written so far, the Markdown
// editor, the summary, or why there is none yet. Every line of a shown summary can
// be traced back to the passage it came from.
class SummaryTab : public QObject {
    Q_OBJECT
    // "progress", "editor", "summary" or "notice".
    Q_PROPERTY(QString area READ area NOTIFY areaChanged)
    Q_PROPERTY(QStringList steps READ steps CONSTANT)
    Q_PROPERTY(int step READ step NOTIFY jobChanged)
    Q_PROPERTY(QString jobStatus READ jobStatus NOTIFY jobChanged)
    // What the running job has written so far; it grows as the model streams it.
    Q_PROPERTY(QString jobText READ jobText NOTIFY jobTextChanged)
    Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY summaryChanged)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY summaryChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    // The last summary or proofreading failure; empty when there is none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString outlineLine READ outlineLine NOTIFY outlineChanged)
    Q_PROPERTY(bool hasOutline READ hasOutline NOTIFY outlineChanged)
    Q_PROPERTY(QString draft READ draftText WRITE setDraftText NOTIFY draftChanged)
    // Why the editor's text was not saved; empty otherwise.
    Q_PROPERTY(QString draftError READ draftError NOTIFY draftErrorChanged)

public:
    explicit SummaryTab(SessionPane& page);

    QString area() const { return area_; }
    QStringList steps() const;
    int step() const { return step_; }
    QString jobStatus() const { return jobStatus_; }
    QString jobText() const { return jobText_; }
    bool hasSummary() const { return summary_.has_value(); }
    QString summaryText() const { return summary_.value_or(QString()); }
    QString notice() const { return notice_; }
    QString error() const { return error_; }
    QString outlineLine() const { return outlineLine_; }
    bool hasOutline() const { return hasOutline_; }
    QString draftText() const;
    void setDraftText(const QString& text);
    QString draftError() const { return draftError_; }

    // "编辑总结": the editor opens on the summary as it is stored.
    Q_INVOKABLE void edit();
    Q_INVOKABLE void cancel();
    // "保存": the text exactly as typed replaces summary.md, and the editor closes. When
    // it cannot be stored, or the summary was written again since the editor opened,
    // the editor stays with the text and says why; a second press after a rewrite
    // replaces the new summary, as the user then asked for.
    Q_INVOKABLE void save();
    // The source action of a summary line: the passage it came from, or the notice
    // that none was found.
    Q_INVOKABLE void traceSource(const QString& line);

    // "按大纲整理（<N> 字）" with N in user-perceived characters, or "没有大纲".
    static QString outlineText(const std::optional<QString>& outline);

    void refresh();
    void refreshJob();

signals:
    void areaChanged();
    void jobChanged();
    void jobTextChanged();
    void summaryChanged();
    void noticeChanged();
    void errorChanged();
    void outlineChanged();
    void draftChanged();
    void draftErrorChanged();

private:
    void setArea();
    void setDraftError(const QString& text);

    SessionPane& page_;
    QString area_ = QStringLiteral("notice");
    bool hasJob_ = false;
    int step_ = 0;
    QString jobStatus_;
    QString jobText_;
    std::optional<QString> summary_;
    QString notice_;
    QString error_;
    QString outlineLine_;
    bool hasOutline_ = false;
    QString draftError_;
    // The summary as it was when the editor opened (or when its rewrite was last pointed out).
    std::optional<QString> draftBase_;
};
