/*
 * Decides what the summary tab shows and runs the editing of a summary. refresh() reads the
 * summary, notice, error and outline, and ends in refreshJob(), which can also be called alone
 * while a job streams its text. Each part has its own signal, sent only on a change. The draft
 * belongs to the page, and its presence is what means the editor is open; this object adds the
 * base text that save() checks against.
 */
#include "ui/session/SummaryTab.h"

#include "app/model/AppModel.h"
#include "app/model/Processing.h"
#include "library/SessionSearch.h"
#include "library/SessionStore.h"
#include "ui/session/SessionPane.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

// Counts graphemes, not UTF-16 units. For "ab" the finder stops at 1 and 2 and then returns -1,
// giving 2; a letter followed by a combining accent has one stop and counts once.
qsizetype userCharacters(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

}  // namespace

SummaryTab::SummaryTab(SessionPane& page) : QObject(&page), page_(page)
{
    // The draft can change from the page's side too, so its signal is passed on here and the area
    // is worked out again.
    connect(&page_, &SessionPane::draftChanged, this, [this] {
        emit draftChanged();
        setArea();
    });
}

QStringList SummaryTab::steps() const { return Processing::summarySteps(); }

QString SummaryTab::draftText() const { return page_.draft().value_or(QString()); }

void SummaryTab::setDraftText(const QString& text)
{
    // Without an open draft the text is dropped, so a late write from the editor cannot open it
    // again.
    if (page_.draft())
        page_.setDraft(text);
}

void SummaryTab::setDraftError(const QString& text)
{
    if (text == draftError_)
        return;
    draftError_ = text;
    emit draftErrorChanged();
}

QString SummaryTab::outlineText(const std::optional<QString>& outline)
{
    if (!outline || outline->isEmpty())
        return tr("没有大纲");
    return tr("按大纲整理（%1 字）").arg(userCharacters(*outline));
}

void SummaryTab::edit()
{
    // Remembers the text the edit starts from, including the case of no summary at all, which
    // differs from an empty one.
    draftBase_ = summary_;
    setDraftError({});
    page_.setDraft(summary_.value_or(QString()));
}

void SummaryTab::cancel()
{
    setDraftError({});
    draftBase_.reset();
    page_.setDraft(std::nullopt);
}

void SummaryTab::save()
{
    if (!page_.draft())
        return;
    AppModel& model = page_.model();
    const QString id = page_.id();
    // Read from the store at the press, because summary_ is only as recent as the last refresh.
    const std::optional<QString> stored = model.store().summary(id);
    // Say the editor opened on A and the store now holds B: this press makes B the base and stops,
    // and the next finds B equal to B and saves. If C was written in between, it stops again.
    if (stored != draftBase_) {
        // Written again while the editor was open: the edit of the older text must not
        // replace the new summary unasked.
        draftBase_ = stored;
        setDraftError(tr("总结在你修改的时候重新生成过，这份修改是按原来的总结改的，所以没有保存。"
                         "点「取消」看新的总结；要用你改的替换它，再点一次「保存」。"));
        return;
    }
    // A returned text is the reason for refusal; draft and base are kept, so the user can try
    // again.
    if (const auto refused = model.saveSummaryEdit(id, *page_.draft())) {
        setDraftError(*refused);
        return;
    }
    setDraftError({});
    draftBase_.reset();
    page_.setDraft(std::nullopt);
}

void SummaryTab::traceSource(const QString& line)
{
    const auto time = SessionSearch::time(line, page_.model().readableParagraphs(page_.id()));
    if (time)
        page_.setSource(*time);
    else
        page_.flashNoSource();
}

// Status and step are signalled apart from the text, so streamed text does not also announce an
// unchanged step.
void SummaryTab::refreshJob()
{
    const auto& jobs = page_.model().jobs();
    const auto it = jobs.constFind(page_.id());
    const bool hasJob = it != jobs.constEnd();
    const QString status = hasJob ? it->status : QString();
    const int step = hasJob ? Processing::summaryStep(status) : 0;
    if (hasJob != hasJob_ || status != jobStatus_ || step != step_) {
        hasJob_ = hasJob;
        jobStatus_ = status;
        step_ = step;
        emit jobChanged();
    }
    const QString text = hasJob ? it->text : QString();
    if (text != jobText_) {
        jobText_ = text;
        emit jobTextChanged();
    }
    setArea();
}

void SummaryTab::refresh()
{
    AppModel& model = page_.model();
    const QString id = page_.id();
    const std::optional<QString> summary = model.store().summary(id);
    if (summary != summary_) {
        summary_ = summary;
        emit summaryChanged();
    }
    QString notice;
    if (page_.meta().needsTranscript == true)
        notice = tr("转成文字之后才能生成总结。");
    else if (model.rawParagraphs(id).empty())
        notice = tr("这条录音没有转写出文字，无法总结。");
    else
        notice = tr("还没有总结。选好模板后点「生成总结」。");
    if (notice != notice_) {
        notice_ = notice;
        emit noticeChanged();
    }
    const QString error = model.summaryErrors().value(id);
    if (error != error_) {
        error_ = error;
        emit errorChanged();
    }
    const std::optional<QString> outline = model.store().outline(id);
    const QString line = outlineText(outline);
    // A missing outline and an empty one give the same line, and both count as having none.
    const bool hasOutline = outline && !outline->isEmpty();
    if (line != outlineLine_ || hasOutline != hasOutline_) {
        outlineLine_ = line;
        hasOutline_ = hasOutline;
        emit outlineChanged();
    }
    // Last, because it ends in setArea(), which needs the summary_ read above.
    refreshJob();
}

void SummaryTab::setArea()
{
    // First match wins: a running job covers an open editor without discarding its draft, which
    // shows again when the job is gone. A summary that exists but is empty still counts as a
    // summary.
    const QString area = hasJob_ ? u"progress"_s : page_.draft() ? u"editor"_s : summary_ ? u"summary"_s : u"notice"_s;
    if (area == area_)
        return;
    area_ = area;
    emit areaChanged();
}
