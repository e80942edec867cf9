#include "ui/session/commands/MoreMenu.h"

#include "app/model/AppModel.h"
#include "core/L10n.h"
#include "library/SessionStore.h"
#include "services/Recorder.h"
#include "speech/SpeechLanguages.h"
#include "ui/session/commands/PageState.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString languagePrefix = u"lang:"_s;

}  // namespace

MoreMenu::MoreMenu(PageState& page, QObject* parent) : QObject(parent), page_(page)
{
    const auto later = [this] { scheduleRefresh(); };
    connect(&page_, &PageState::changed, this, later);
    AppModel& model = page_.model();
    connect(&model, &AppModel::revisionChanged, this, later);
    connect(&model, &AppModel::sessionsChanged, this, later);
    connect(&model, &AppModel::jobsChanged, this, later);
    connect(&model, &AppModel::reportJobsChanged, this, later);
    connect(&model, &AppModel::speakerJobsChanged, this, later);
    connect(&model, &AppModel::videoJobsChanged, this, later);
    // Announced before the recorder's values change: read them on the next turn.
    connect(&model.recorder(), &Recorder::willChange, this, later);
    refresh();
}

QString MoreMenu::fileSizeText(const QString& path)
{
    const QFileInfo file(path);
    const qint64 bytes = file.exists() ? file.size() : 0;
    return L10n::locale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

void MoreMenu::scheduleRefresh()
{
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshQueued_ = false;
        refresh();
    });
}

bool MoreMenu::summaryJobRunning() const { return page_.model().jobs().contains(page_.id()); }

bool MoreMenu::transcriptBusy() const
{
    const QString id = page_.id();
    return summaryJobRunning() || page_.beingRecorded() || !SessionStore::isValidId(id)
           || !QFile::exists(page_.model().store().audioURL(id));
}

void MoreMenu::refresh()
{
    AppModel& model = page_.model();
    const QString id = page_.id();
    const bool valid = SessionStore::isValidId(id);
    const SessionMeta& meta = page_.meta();
    const bool online = page_.online();
    const bool hasReport = page_.hasReport();
    const bool summaryJob = summaryJobRunning();
    const bool busy = transcriptBusy();
    const auto video = valid ? model.store().videoURL(id) : std::nullopt;

    std::vector<MenuRow> rows;
    if (online && hasReport && !summaryJob)
        rows.push_back({u"showText"_s, MenuRow::Kind::item, page_.showText() ? tr("显示报告") : tr("显示文字总结")});
    if (online && hasReport)
        rows.push_back({u"report.rebuild"_s, MenuRow::Kind::item, tr("重新整理报告"),
                        !model.reportJobs().contains(id) && !summaryJob});
    rows.push_back({u"speakers"_s, MenuRow::Kind::item,
                    valid && model.speakerFile(id) ? tr("重新区分说话人") : tr("区分说话人"),
                    !model.speakerJobs().contains(id) && !page_.beingRecorded(), false,
                    tr("在本机听出这条录音里有几个人在说话，文字稿里标上名字；重新区分会清掉之前改的名字")});
    rows.push_back({u"retranscribe"_s, MenuRow::Kind::submenu, tr("换识别语言重新转写"), !busy, false,
                    tr("录的时候选错了语言，或想要繁体而不是简体：按选的语言把整段录音重新转写；原来的转写稿另存一份")});
    if (valid && model.hasTranscriptBackup(id))
        rows.push_back({u"restore"_s, MenuRow::Kind::item,
                        meta.localeBefore ? tr("恢复原来的转写稿（%1）").arg(SpeechLanguages::displayName(*meta.localeBefore))
                                          : tr("恢复原来的转写稿"),
                        !busy, false, tr("换回上一次重新转写之前的转写稿和校对稿；再点一次又换回来")});
    if (const int edits = valid ? model.handEditCount(id) : 0; edits >= 1)
        rows.push_back({u"removeEdits"_s, MenuRow::Kind::item, tr("去掉所有手动修改（%1 段）…").arg(edits),
                        model.canEditTranscript(id)});
    rows.push_back(MenuRow::divider(u"divider.files"_s));
    rows.push_back({u"reveal"_s, MenuRow::Kind::item, tr("在文件管理器中显示")});
    if (video) {
        rows.push_back({u"video.open"_s, MenuRow::Kind::item, tr("用其他播放器打开视频"), true, false,
                        tr("字幕文件和视频同名、放在一起：VLC、mpv 这些播放器会自动加载")});
        rows.push_back({u"video.crop"_s, MenuRow::Kind::item, tr("去掉视频上的黑边"), !model.videoJobs().contains(id)});
        rows.push_back({u"video.delete"_s, MenuRow::Kind::item, tr("删除视频（%1）…").arg(fileSizeText(*video))});
    }
    rows.push_back(MenuRow::divider(u"divider.trash"_s));
    rows.push_back({u"trash"_s, MenuRow::Kind::item, tr("移到废纸篓…"), true, false, {}, true});
    rows_.setRows(std::move(rows));

    std::vector<MenuRow> languages;
    const auto entry = [&](const QString& locale) {
        const QString name = SpeechLanguages::displayName(locale);
        const bool current = locale == meta.locale;
        return MenuRow{languagePrefix + locale, MenuRow::Kind::item, current ? u"✓ "_s + name : name, true, current};
    };
    for (const QString& locale : SpeechLanguages::transcriberLocales())
        languages.push_back(entry(locale));
    languages.push_back(MenuRow::header(u"dictation.header"_s, SpeechLanguages::unpunctuatedNote()));
    for (const QString& locale : SpeechLanguages::dictationLocales())
        languages.push_back(entry(locale));
    languages_.setRows(std::move(languages));
}

void MoreMenu::trigger(const QString& key)
{
    refresh();
    if (!rows_.offers(key))
        return;
    AppModel& model = page_.model();
    const QString id = page_.id();
    if (key == u"showText"_s) {
        page_.setShowText(!page_.showText());
        page_.setTab(u"summary"_s);
    } else if (key == u"report.rebuild"_s) {
        model.generateReport(id, true, false);
    } else if (key == u"speakers"_s) {
        model.resplitSpeakers(id);
    } else if (key == u"restore"_s) {
        model.restoreTranscript(id);
    } else if (key == u"removeEdits"_s) {
        removeHandEdits(model.handEditCount(id));
    } else if (key == u"reveal"_s) {
        model.revealInFinder(id);
    } else if (key == u"video.open"_s) {
        if (const auto video = model.store().videoURL(id))
            model.services().desktop->open(*video);
    } else if (key == u"video.crop"_s) {
        model.startBlackBarCheck(id, true);
    } else if (key == u"video.delete"_s) {
        deleteVideo();
    } else if (key == u"trash"_s) {
        model.setPendingDelete(page_.meta());
    }
}

void MoreMenu::chooseLanguage(const QString& key)
{
    refresh();
    const MenuRow* submenu = rows_.find(u"retranscribe"_s);
    if (!submenu || !submenu->enabled || !key.startsWith(languagePrefix) || !languages_.offers(key))
        return;
    retranscribe(key.mid(languagePrefix.size()));
}

void MoreMenu::retranscribe(const std::optional<QString>& locale)
{
    QPointer<MoreMenu> self(this);
    const auto start = [self, locale] {
        if (!self)
            return;
        self->page_.editParagraph(std::nullopt, {});
        self->page_.model().retranscribe(self->page_.id(), locale);
    };
    const int edits = page_.model().handEditCount(page_.id());
    if (edits <= 0) {
        start();
        return;
    }
    const QString informative =
        page_.meta().transcriptRedone.value_or(false)
            ? tr("重新转写会换上一份新稿子，这些修改会丢掉（之前已经重新转写过，只保留最早那份稿子）。")
            : tr("重新转写会换上一份新稿子。这些修改跟原来的稿子一起另存，在 ⋯ 菜单里点「恢复原来的转写稿」能一起换回来。");
    page_.dialogs().ask(tr("这条录音的转写稿你手动改过 %1 段").arg(edits), informative, {tr("重新转写"), tr("取消")},
                        [start](int answer) {
                            if (answer == 0)
                                start();
                        });
}

void MoreMenu::removeHandEdits(int count)
{
    QPointer<MoreMenu> self(this);
    page_.dialogs().ask(tr("去掉 %1 段的手动修改？").arg(count), tr("改过的字、合并和删除的段落都会回到转写稿原来的样子。"),
                        {tr("去掉修改"), tr("取消")}, [self](int answer) {
                            if (!self || answer != 0)
                                return;
                            PageState& page = self->page_;
                            page.offerUndo(tr("已去掉所有手动修改"));
                            page.model().setTranscriptEdits(page.id(), TranscriptEdits{});
                            page.setUndoAfter(TranscriptEdits{page.model().store().edits(page.id())});
                            page.editParagraph(std::nullopt, {});
                        });
}

void MoreMenu::deleteVideo()
{
    QPointer<MoreMenu> self(this);
    const auto video = page_.model().store().videoURL(page_.id());
    if (!video)
        return;
    page_.dialogs().ask(tr("删除这条录音的视频（%1）？").arg(fileSizeText(*video)),
                        tr("视频和它旁边的字幕文件会移到废纸篓，需要时还能找回；幻灯片和转写稿都留着。"),
                        {tr("删除视频"), tr("取消")}, [self](int answer) {
                            if (self && answer == 0)
                                self->page_.model().deleteVideo(self->page_.id());
                        });
}
