/*
 * Builds the recording page's copy, export and share menu as rows, and carries out the row that is
 * chosen. refresh() derives the whole list anew from the page's files, the running jobs and the
 * share record, and runs again whenever one of the followed signals arrives. trigger() refreshes
 * first, then picks the command by the row's key, so a key has to be spelled the same in both
 * methods. Text exports are composed before the save dialog opens and written in its callback,
 * while the marks export is composed after the answer.
 */
#include "ui/session/commands/ShareMenu.h"

#include "app/model/AppModel.h"
#include "captions/TranslationLanguages.h"
#include "exchange/Exports.h"
#include "exchange/ShareCenter.h"
#include "library/SessionStore.h"
#include "ui/session/commands/PageExports.h"
#include "ui/session/SessionPane.h"
#include "ui/session/SessionReport.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The summary is what remains after the three other tabs; `shared` changes the wording there
// alone, where the copy carries the report link.
QString copyTitle(SessionPane::Tab tab, bool shared)
{
    if (tab == SessionPane::Tab::transcript)
        return ShareMenu::tr("复制转写稿");
    if (tab == SessionPane::Tab::slides)
        return ShareMenu::tr("复制幻灯片文字");
    if (tab == SessionPane::Tab::ask)
        return ShareMenu::tr("复制问答");
    return shared ? ShareMenu::tr("复制总结（附在线报告链接）") : ShareMenu::tr("复制总结");
}

void putOnClipboard(const QString& text)
{
    // Without a clipboard the copy is silently dropped.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

}  // namespace

// The last call fills the menu at once, as the followed signals announce later changes only.
ShareMenu::ShareMenu(SessionPane& page, QObject* parent) : QObject(parent), page_(page), refresh_(*this, [this] { refresh(); })
{
    // What the page read of the files and jobs, the page's own values the lines show, the share client.
    refresh_.follow(&page_, &SessionPane::rendered, &SessionPane::tabChanged, &SessionPane::copiedChanged,
                    &SessionPane::metaChanged);
    refresh_.follow(&page_.sharing(), &ShareCenter::busyChanged, &ShareCenter::revisionChanged);
    refresh();
}

// A report job or any other job listed for this recording counts as busy; either one holds back
// making a report and starting a share.
bool ShareMenu::reportBusy() const
{
    const QString id = page_.id();
    return page_.model().reportJobs().contains(id) || page_.model().jobs().contains(id);
}

void ShareMenu::refresh()
{
    const QString id = page_.id();
    const SessionPane::Files& files = page_.files();
    // The record is looked up for a valid id only; with none, the menu reads as not shared.
    const auto record = SessionStore::isValidId(id) ? page_.sharing().record(id) : std::nullopt;
    const bool hasReport = page_.report()->hasReport();
    const bool noText = !files.text;
    const bool video = files.video.has_value();
    const SessionPane::Tab tab = page_.tab();
    const bool busy = reportBusy();

    std::vector<MenuRow> rows;
    rows.push_back(MenuRow::header(u"copy.header"_s, tr("复制")));
    rows.push_back({u"copy"_s, MenuRow::Kind::item, page_.copied() ? tr("已复制") : copyTitle(tab, record.has_value())});
    // Slides have no Markdown copy, so the line stays visible but disabled on that tab.
    rows.push_back({u"copyMarkdown"_s, MenuRow::Kind::item, tr("复制为 Markdown（时间能点回 Orlatch）"), tab != SessionPane::Tab::slides,
                    false, {}, false, u"Ctrl+Shift+C"_s});

    rows.push_back(MenuRow::header(u"files.header"_s, tr("本地文件")));
    if (page_.online()) {
        // One key serves both wordings: it opens the report that exists or has one made. It is
        // disabled while a job runs.
        rows.push_back({u"report.open"_s, MenuRow::Kind::item, hasReport ? tr("打开网页报告（本地）") : tr("整理网页报告"), !busy});
        if (hasReport)
            rows.push_back({u"report.reveal"_s, MenuRow::Kind::item, tr("在文件管理器中显示报告")});
    }
    rows.push_back({u"export.markdown"_s, MenuRow::Kind::item, tr("Markdown（总结 + 转写稿）…")});
    // Exports made from the transcript stay listed but disabled without text; the whole-session
    // Markdown above needs none.
    rows.push_back({u"export.text"_s, MenuRow::Kind::item, tr("纯文本 TXT（转写稿）…"), !noText});
    if (files.marks > 0)
        rows.push_back({u"export.marks"_s, MenuRow::Kind::item, tr("只导出我的标记（%n 个）…", nullptr, files.marks)});
    rows.push_back({u"export.srt"_s, MenuRow::Kind::item, video ? tr("字幕 SRT（对齐录屏）…") : tr("字幕 SRT…"), !noText});
    rows.push_back({u"export.vtt"_s, MenuRow::Kind::item,
                    video ? tr("字幕 VTT（对齐录屏）…") : tr("字幕 VTT（网页播放器用）…"), !noText});

    // The bilingual lines exist only while the files carry a translation, so trigger() refuses
    // their keys otherwise.
    if (files.translation) {
        rows.push_back(MenuRow::header(u"translation.header"_s,
                                       tr("带译文（%1）").arg(TranslationLanguages::displayName(*files.translation))));
        rows.push_back({u"export.bilingualText"_s, MenuRow::Kind::item, tr("双语 TXT（原文 + 译文）…")});
        rows.push_back({u"export.translatedText"_s, MenuRow::Kind::item, tr("只要译文 TXT…")});
        rows.push_back({u"export.bilingualSrt"_s, MenuRow::Kind::item, tr("双语字幕 SRT…")});
        rows.push_back({u"export.bilingualVtt"_s, MenuRow::Kind::item, tr("双语字幕 VTT…")});
    }

    if (page_.online()) {
        rows.push_back(MenuRow::header(u"share.header"_s, tr("在线分享")));
        // While the share client works on this recording, its status line replaces the toggle and
        // the link commands, so no second request can start from here.
        if (const auto status = page_.sharing().busy().constFind(id); status != page_.sharing().busy().constEnd()) {
            rows.push_back({u"share.busy"_s, MenuRow::Kind::text, *status, false});
        } else {
            // The fourth value enables the toggle, the fifth sets it. Shared and busy gives true,
            // so sharing can still be stopped during a job; not shared and busy gives false, so a
            // new share waits.
            rows.push_back({u"share.toggle"_s, MenuRow::Kind::toggle,
                            hasReport ? tr("分享网页报告（在线）") : tr("整理并分享网页报告（在线）"),
                            record.has_value() || !busy, record.has_value()});
            if (record) {
                // The count is cast because tr() takes an int for %n.
                rows.push_back({u"share.views"_s, MenuRow::Kind::text,
                                record->views > 0 ? tr("已被打开 %n 次", nullptr, int(record->views)) : tr("还没有人打开过"),
                                false});
                rows.push_back({u"share.copyLink"_s, MenuRow::Kind::item, tr("复制在线报告链接")});
                rows.push_back({u"share.open"_s, MenuRow::Kind::item, tr("在浏览器中打开在线报告")});
                if (page_.sharing().isStale(id))
                    rows.push_back({u"share.update"_s, MenuRow::Kind::item, tr("更新在线报告（上次没同步上）")});
            }
        }
    }
    rows_.setRows(std::move(rows));
    emit rowsChanged();
    // shared_ remembers the state last shown: it limits sharedChanged to real changes, and the
    // toggle command asks for its opposite.
    if (record.has_value() != shared_) {
        shared_ = record.has_value();
        emit sharedChanged();
    }
}

void ShareMenu::trigger(const QString& key)
{
    // The lines as they are now: a command the menu no longer offers does nothing.
    refresh();
    if (!rows_.offers(key))
        return;
    if (key == u"copy"_s)
        copyPlain();
    else if (key == u"copyMarkdown"_s)
        copyMarkdown();
    else if (key == u"report.open"_s)
        page_.model().generateReport(page_.id(), false, true);
    else if (key == u"report.reveal"_s) {
        // The page is written first, and the file manager opens only if that yields a file.
        if (const auto file = page_.model().writeReportPage(page_.id()))
            page_.model().services().desktop->reveal(*file);
    } else if (key == u"export.markdown"_s)
        exportMarkdown();
    else if (key == u"export.text"_s)
        exportTranscriptText(TranscriptLanguage::original);
    else if (key == u"export.marks"_s)
        exportMarks();
    else if (key == u"export.srt"_s)
        exportSubtitles(false, false);
    else if (key == u"export.vtt"_s)
        exportSubtitles(true, false);
    else if (key == u"export.bilingualText"_s)
        exportTranscriptText(TranscriptLanguage::both);
    else if (key == u"export.translatedText"_s)
        exportTranscriptText(TranscriptLanguage::translated);
    else if (key == u"export.bilingualSrt"_s)
        exportSubtitles(false, true);
    else if (key == u"export.bilingualVtt"_s)
        exportSubtitles(true, true);
    else if (key == u"share.toggle"_s)
        setShared(!shared_);
    else if (key == u"share.copyLink"_s) {
        if (const auto record = page_.sharing().record(page_.id()))
            putOnClipboard(record->url);
    } else if (key == u"share.open"_s)
        openOnlineReport();
    else if (key == u"share.update"_s)
        updateOnlineReport();
}

// Puts the text of the current tab on the clipboard and shows the copied wording for copiedMs. The
// timer is bound to this object, so it does not fire once the menu is gone.
void ShareMenu::copy(bool markdown)
{
    putOnClipboard(PageExports::copyText(page_, markdown));
    page_.setCopied(true);
    // Each copy times its own reset; the first one to end turns the line back.
    QTimer::singleShot(copiedMs, this, [this] { page_.setCopied(false); });
    refresh();
}

void ShareMenu::copyPlain() { copy(false); }

void ShareMenu::copyMarkdown()
{
    // Checked here too, because a direct call does not pass through the row's disabled state.
    if (page_.tab() == SessionPane::Tab::slides)
        return;
    copy(true);
}

// Shared end of the text exports. `text` is already composed, so the file holds the recording as
// it was when the command was chosen, even if it is edited while the dialog is open. No text means
// no dialog.
void ShareMenu::saveFlow(const std::optional<QString>& text, const QString& suffix, const QString& extension,
                         const QString& message)
{
    if (!text)
        return;
    const SaveRequest request{PageExports::defaultName(page_.meta().title, suffix), extension, message};
    // The dialog answers later: the page may have gone by then, the file is written all the same.
    const QPointer<SessionPane> page(&page_);
    // The content is copied into the callback, which therefore needs the page for its dialogs
    // alone; a cancelled dialog writes nothing.
    page_.dialogs().chooseSaveFile(request, [page, content = *text](std::optional<QString> path) {
        if (path)
            PageExports::saveExportText(content, *path, page ? &page->dialogs() : nullptr);
    });
}

void ShareMenu::exportMarkdown()
{
    saveFlow(Exports::markdown(page_.model(), page_.id()), tr(" 总结和转写稿.md"), u"md"_s,
             tr("导出整场：总结、标记、幻灯片文字和完整转写稿"));
}

void ShareMenu::exportTranscriptText(TranscriptLanguage language)
{
    const QString suffix = language == TranscriptLanguage::original ? tr(" 转写稿.txt")
                         : language == TranscriptLanguage::translated ? tr(" 译文.txt")
                                                                      : tr(" 双语转写稿.txt");
    saveFlow(Exports::transcriptText(page_.model(), page_.id(), language), suffix, u"txt"_s,
             tr("只导出转写稿：每段前面是时间，有多人说话时带上名字"));
}

// The suffix is built from the two flags: bilingual VTT gives " 双语.vtt", plain SRT just ".srt".
void ShareMenu::exportSubtitles(bool vtt, bool bilingual)
{
    const QString extension = vtt ? u"vtt"_s : u"srt"_s;
    const bool video = page_.files().video.has_value();
    // The hint about the subtitle file beside the video is for plain SRT with a video; other
    // combinations show no message.
    const QString message =
        !vtt && !bilingual && video ? tr("视频旁边已经自动放了一份同名字幕，这里可以另存一份到别处") : QString();
    saveFlow(page_.model().subtitles(page_.id(), vtt, bilingual), (bilingual ? tr(" 双语") : QString()) + u'.' + extension,
             extension, message);
}

// Does not use saveFlow(), since the marks are written from the live page after the path is
// chosen. If the page has gone by then, or the dialog was cancelled, nothing is written.
void ShareMenu::exportMarks()
{
    const QPointer<SessionPane> page(&page_);
    const SaveRequest request{PageExports::defaultName(page_.meta().title, tr(" 我的标记.md")), u"md"_s,
                              tr("只导出标记的地方：每个标记的时间、笔记、前后原话和当时的幻灯片")};
    page_.dialogs().chooseSaveFile(request, [page](std::optional<QString> path) {
        if (!page || !path)
            return;
        // Failures and success are not exclusive: a run can report failures and still have written
        // the file, in which case the user sees the message and the file is revealed as well.
        const auto outcome = PageExports::writeMarks(*page, *path);
        if (!outcome.failures.isEmpty())
            page->dialogs().ask(tr("没能保存文件"), outcome.failures.join(u'\n'), {tr("好")}, [](int) {});
        // The file manager is asked to show only a file that was written.
        if (outcome.written)
            page->model().services().desktop->reveal(*path);
    });
}

void ShareMenu::setShared(bool on)
{
    const QString id = page_.id();
    ShareCenter& center = page_.sharing();
    if (on)
        center.share(id);
    else
        center.stop(id, true);
}

void ShareMenu::openOnlineReport()
{
    // Looked up again rather than taken from the menu, since sharing may have ended since the rows
    // were built.
    const auto record = page_.sharing().record(page_.id());
    if (!record)
        return;
    const QUrl url(record->url, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == u"https"_s || url.scheme() == u"http"_s) && !url.host().isEmpty())
        page_.dialogs().openAddress(url.toString());
}

void ShareMenu::updateOnlineReport() { page_.sharing().update(page_.id(), false); }
