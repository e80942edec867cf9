/*
 * Builds the lines of the page's menu and its language submenu and carries out the one chosen.
 * refresh() derives the lines from the page's files and metadata and from the model's running
 * jobs; trigger() and chooseLanguage() refresh again and act only on a line still offered. The
 * installed languages are looked up in the background, and the submenu is rebuilt when they
 * arrive. Commands go to the model or the page, and those that remove edits or the video first
 * wait for a dialog's answer.
 */
#include "ui/session/commands/MoreMenu.h"

#include "app/model/AppModel.h"
#include "app/model/AppServices.h"
#include "base/Background.h"
#include "core/L10n.h"
#include "library/SessionStore.h"
#include "services/Recorder.h"
#include "speech/SpeechLanguages.h"
#include "ui/session/SessionPane.h"
#include "ui/session/SessionReport.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Put before the locale in a submenu key by refreshLanguages() and cut off again by
// chooseLanguage().
const QString languagePrefix = u"lang:"_s;

}  // namespace

MoreMenu::MoreMenu(SessionPane& page, QObject* parent) : QObject(parent), page_(page), refresh_(*this, [this] { refresh(); })
{
    // What the page read of the files and jobs, and the page's own values the lines show.
    refresh_.follow(&page_, &SessionPane::rendered, &SessionPane::showTextChanged, &SessionPane::metaChanged);
    // Both menus are filled before the lookup starts, so the submenu has lines while installed_ is
    // still unset.
    refresh();
    lookAtModels();
}

QCoro::Task<> MoreMenu::lookAtModels()
{
    // The menu may be destroyed while the lookup runs. The guard lives in the coroutine and is
    // tested before any member is touched again; the shared pointer keeps the speech service alive
    // for the background work.
    const QPointer<MoreMenu> self(this);
    const std::shared_ptr<SpeechService> speech = page_.model().services().speech;
    auto looking = inBackground([speech] { return speech->installedLocales(); });
    const QSet<QString> installed = co_await std::move(looking);
    if (!self)
        co_return;
    installed_ = installed;
    refreshLanguages();
}

bool MoreMenu::summaryJobRunning() const { return page_.model().jobs().contains(page_.id()); }

// Holds back transcribing again and restoring. It is also true when there is no audio, even if
// nothing is running.
bool MoreMenu::transcriptBusy() const
{
    return summaryJobRunning() || page_.beingRecorded() || !page_.files().audio;
}

void MoreMenu::refresh()
{
    AppModel& model = page_.model();
    const QString id = page_.id();
    const SessionPane::Files& files = page_.files();
    const SessionMeta& meta = page_.meta();
    const bool online = page_.online();
    const bool hasReport = page_.report()->hasReport();
    const bool summaryJob = summaryJobRunning();
    const bool busy = transcriptBusy();

    std::vector<MenuRow> rows;
    // Left out while a summary job runs, whereas the rebuild line below stays in place and is only
    // disabled.
    if (online && hasReport && !summaryJob)
        rows.push_back({u"showText"_s, MenuRow::Kind::item, page_.showText() ? tr("显示报告") : tr("显示文字总结")});
    if (online && hasReport)
        rows.push_back({u"report.rebuild"_s, MenuRow::Kind::item, tr("重新整理报告"),
                        !model.reportJobs().contains(id) && !summaryJob});
    // The values after the text are enabled, checked and tip, in the field order of MenuRow, so
    // the lone false here means not checked.
    rows.push_back({u"speakers"_s, MenuRow::Kind::item, files.speakers ? tr("重新区分说话人") : tr("区分说话人"),
                    !model.speakerJobs().contains(id) && !page_.beingRecorded(), false,
                    tr("在本机听出这条录音里有几个人在说话，文字稿里标上名字；重新区分会清掉之前改的名字")});
    rows.push_back({u"retranscribe"_s, MenuRow::Kind::submenu, tr("换识别语言重新转写"), !busy, false,
                    tr("录的时候选错了语言，或想要繁体而不是简体：按选的语言把整段录音重新转写；原来的转写稿另存一份")});
    if (files.backup)
        rows.push_back({u"restore"_s, MenuRow::Kind::item,
                        meta.localeBefore ? tr("恢复原来的转写稿（%1）").arg(SpeechLanguages::displayName(*meta.localeBefore))
                                          : tr("恢复原来的转写稿"),
                        !busy, false, tr("换回上一次重新转写之前的转写稿和校对稿；再点一次又换回来")});
    if (files.handEdits >= 1)
        rows.push_back({u"removeEdits"_s, MenuRow::Kind::item,
                        tr("去掉所有手动修改（%n 段）…", nullptr, files.handEdits), model.canEditTranscript(id)});
    rows.push_back(MenuRow::divider(u"divider.files"_s));
    rows.push_back({u"reveal"_s, MenuRow::Kind::item, tr("在文件管理器中显示")});
    if (files.video) {
        rows.push_back({u"video.open"_s, MenuRow::Kind::item, tr("用其他播放器打开视频"), true, false,
                        tr("字幕文件和视频同名、放在一起：VLC、mpv 这些播放器会自动加载")});
        rows.push_back({u"video.crop"_s, MenuRow::Kind::item, tr("去掉视频上的黑边"), !model.videoJobs().contains(id)});
        rows.push_back({u"video.delete"_s, MenuRow::Kind::item,
                        tr("删除视频（%1）…").arg(SessionPane::byteCountText(files.videoBytes))});
    }
    rows.push_back(MenuRow::divider(u"divider.trash"_s));
    rows.push_back({u"trash"_s, MenuRow::Kind::item, tr("移到回收站…"), true, false, {}, true});
    rows_.setRows(std::move(rows));
    // The submenu depends on the locale and the installed languages, not on jobs, so most
    // refreshes leave it alone. The empty test covers the first call, when an unset locale would
    // equal languagesFor_.
    if (meta.locale != languagesFor_ || languages_.count() == 0)
        refreshLanguages();
}

void MoreMenu::refreshLanguages()
{
    const SessionMeta& meta = page_.meta();
    languagesFor_ = meta.locale;
    std::vector<MenuRow> languages;
    const auto entry = [&](const QString& locale) {
        const QString name = SpeechLanguages::displayName(locale);
        const bool current = locale == meta.locale;
        return MenuRow{languagePrefix + locale, MenuRow::Kind::item, current ? u"✓ "_s + name : name, true, current};
    };
    // Notes have no id of their own, so a running number makes their keys unique: "note.1",
    // "note.2". Rows are matched by key, so two notes must not share one.
    int notes = 0;
    for (const SpeechLanguages::PickerEntry& picked : SpeechLanguages::pickerOrder(installed_)) {
        if (picked.id.isEmpty())
            languages.push_back(MenuRow::header(u"note."_s + QString::number(++notes), picked.note));
        else
            languages.push_back(entry(picked.id));
    }
    languages_.setRows(std::move(languages));
}

void MoreMenu::trigger(const QString& key)
{
    // An open menu can lag behind the files and jobs. Building the lines again first means a
    // command that has just been disabled or removed is dropped here.
    refresh();
    if (!rows_.offers(key))
        return;
    AppModel& model = page_.model();
    const QString id = page_.id();
    if (key == u"showText"_s) {
        page_.setShowText(!page_.showText());
        // Switches to the summary tab too, so the changed view is visible at once.
        page_.setTab(SessionPane::Tab::summary);
    } else if (key == u"report.rebuild"_s) {
        model.generateReport(id, true, false);
    } else if (key == u"speakers"_s) {
        model.resplitSpeakers(id);
    } else if (key == u"restore"_s) {
        model.restoreTranscript(id);
    } else if (key == u"removeEdits"_s) {
        removeHandEdits(page_.files().handEdits);
    } else if (key == u"reveal"_s) {
        model.revealInFinder(id);
    } else if (key == u"video.open"_s) {
        // The store is asked again for the path, and nothing opens if it has none.
        if (const auto video = model.store().videoURL(id))
            model.services().desktop->open(*video);
    } else if (key == u"video.crop"_s) {
        model.startBlackBarCheck(id, true);
    } else if (key == u"video.delete"_s) {
        deleteVideo();
    } else if (key == u"trash"_s) {
        // Only marks the recording as pending; nothing is moved here.
        model.setPendingDelete(page_.meta());
    }
}

void MoreMenu::chooseLanguage(const QString& key)
{
    refresh();
    const MenuRow* submenu = rows_.find(u"retranscribe"_s);
    // trigger() turns the submenu line away because of its kind, so its enabled state is tested
    // here. That blocks a language picked just as the transcript became busy.
    if (!submenu || !submenu->enabled || !key.startsWith(languagePrefix) || !languages_.offers(key))
        return;
    // The key "lang:en-US" becomes "en-US", the prefix being five characters long.
    page_.retranscribe(key.mid(languagePrefix.size()));
}

void MoreMenu::removeHandEdits(int count)
{
    // The answer comes through a callback, by which time the page may be gone. The callback holds
    // only the page, not this menu, so it does not depend on the menu still existing.
    QPointer<SessionPane> page(&page_);
    page_.dialogs().ask(tr("去掉 %n 段的手动修改？", nullptr, count), tr("改过的字、合并和删除的段落都会回到转写稿原来的样子。"),
                        {tr("去掉修改"), tr("取消")}, [page](int answer) {
                            // Answers count the buttons from 0, so only the first one confirms.
                            if (!page || answer != 0)
                                return;
                            AppModel& model = page->model();
                            const QString id = page->id();
                            // Refused or not written: nothing to undo, and the reason said.
                            if (const auto failed = page->changeEdits(tr("已去掉所有手动修改"), [&] {
                                    return model.setTranscriptEdits(id, TranscriptEdits{});
                                })) {
                                page->dialogs().ask(tr("没能去掉手动修改"), *failed, {tr("好")}, [](int) {});
                                return;
                            }
                            page->editParagraph(std::nullopt);
                        });
}

void MoreMenu::deleteVideo()
{
    QPointer<MoreMenu> self(this);
    // Tested here as well as in trigger(), since this method is public and can be called without
    // the menu.
    if (!page_.files().video)
        return;
    page_.dialogs().ask(tr("删除这条录音的视频（%1）？").arg(SessionPane::byteCountText(page_.files().videoBytes)),
                        tr("视频和它旁边的字幕文件会移到回收站，需要时还能找回；幻灯片和转写稿都留着。"),
                        {tr("删除视频"), tr("取消")}, [self](int answer) {
                            // The id is read from the page at the time of the answer, reached
                            // through the guarded menu.
                            if (self && answer == 0)
                                self->page_.model().deleteVideo(self->page_.id());
                        });
}
