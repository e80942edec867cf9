/*
 * Drives the main window by turning the model's route into a page name and supplying the object
 * behind each page. Route and session-list changes run follow(), which builds a fresh object for
 * the pages that need one and hands the replaced one to Teardown. Changes to two settings keys
 * bring the first-run guide up or take it down. Delete requests, dropped files and clicked links
 * are also settled here, with questions going through the alert given at construction.
 */
#include "ui/main/MainViewModel.h"

#include "ai/LocalAIModel.h"
#include "app/model/AppModel.h"
#include "base/Settings.h"
#include "base/ShownNames.h"
#include "exchange/ShareCenter.h"
#include "platform/desktop/FileManager.h"
#include "recording/SoundChecker.h"
#include "services/Recorder.h"
#include "ui/ask/AskAllPane.h"
#include "ui/kit/Links.h"
#include "ui/kit/Teardown.h"
#include "ui/main/Alert.h"
#include "ui/main/LinkPolicy.h"
#include "ui/main/SeriesMenuModel.h"
#include "ui/main/SeriesPaneModel.h"
#include "ui/main/SidebarModel.h"
#include "ui/onboarding/Onboarding.h"
#include "ui/onboarding/SpotlightCenter.h"
#include "ui/record/OutlineSheet.h"
#include "ui/record/RecordPaneModel.h"
#include "ui/record/live/LiveRecordingModel.h"
#include "ui/session/SessionPane.h"
#include "captions/CaptionWindow.h"
#include "recording/RecordingController.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

const QString welcomedKey = u"welcomed"_s;
const QString welcomeAgainKey = u"welcomeAgain"_s;

// One line a route: the page each kind of route shows.
struct RoutePage {
    Route::Kind kind;
    const char16_t* page;
};
// A kind left out of this table gets the record page from pageFor().
constexpr std::array routeTable{
    RoutePage{Route::Kind::session, u"session"},
    RoutePage{Route::Kind::series, u"series"},
    RoutePage{Route::Kind::record, u"record"},
    RoutePage{Route::Kind::settings, u"settings"},
    RoutePage{Route::Kind::vocabulary, u"vocabulary"},
    RoutePage{Route::Kind::help, u"help"},
    RoutePage{Route::Kind::askAll, u"askAll"},
};

bool isMedia(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    // By the name's extension alone, as the file is not read here.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(url.toLocalFile(), QMimeDatabase::MatchExtension);
    // The default type is what an unknown or absent extension gives, so such a file is not taken
    // as media.
    if (type.isDefault())
        return false;
    // Ancestors count too: a type whose own name starts differently still passes if it descends
    // from an audio or video type.
    for (const QString& name : QStringList{type.name()} + type.allAncestors())
        if (name.startsWith(u"audio/"_s) || name.startsWith(u"video/"_s))
            return true;
    return false;
}

}  // namespace

MainViewModel::MainViewModel(AppModel& model, Settings& settings, Alert& alert, QObject* parent)
    : QObject(parent),
      model_(model),
      settings_(settings),
      alert_(alert),
      sidebar_(new SidebarModel(model, settings, alert, this)),
      recordPane_(new RecordPaneModel(model, this)),
      outline_(new OutlineSheet(this))
{
    // The live page's model needs the concrete controller; with any other recorder it is not
    // created.
    if (auto* recorder = qobject_cast<RecordingController*>(&model_.recorder()))
        liveRecording_ = new LiveRecordingModel(model_, *recorder, &CaptionWindow::shared(), this);
    connect(&model_, &AppModel::routeChanged, this, &MainViewModel::follow);
    // The list matters as well as the route: when the recording of a session route leaves the
    // list, the page falls back to record, and when it becomes listed, its own page opens.
    connect(&model_, &AppModel::sessionsChanged, this, &MainViewModel::follow);
    connect(&model_, &AppModel::pendingDeleteChanged, this, &MainViewModel::askToDelete);
    connect(&settings_.changes(), &SettingsChanges::changed, this, [this](const QString& key) {
        // Reacts to either key whoever writes it, so finishGuide() and appeared() only have to
        // store settings.
        if (key == welcomedKey || key == welcomeAgainKey) {
            SoundChecker::shared().setGuideShowing(guideDue());
            followGuide();
        }
    });
    // Our own links clicked in any text view come here, and open only recordings that exist.
    connect(Links::instance(), &Links::appLinkActivated, this,
            [this](const QUrl& url) { LinkPolicy::open(model_, url.toString()); });
    // Sets the starting state, as the handler above hears only later changes.
    SoundChecker::shared().setGuideShowing(guideDue());
    // The hook holds the alert and not this object; the destructor takes it off the service again.
    if (DesktopService* desktop = model_.services().desktop.get())
        desktop->refused = [alert = &alert_](const QString& path, bool reveal) { sayRefused(*alert, path, reveal); };
    follow();
}

MainViewModel::~MainViewModel()
{
    // The model is read here, so it must outlive this object.
    if (DesktopService* desktop = model_.services().desktop.get())
        desktop->refused = {};
}

void MainViewModel::sayRefused(Alert& alert, const QString& path, bool reveal)
{
    // The folder for the file manager's item: the place to go to by other means.
    const QString shown = QDir::toNativeSeparators(reveal ? FileManager::folderToOpen(path) : path);
    const QString message = reveal ? tr("没能打开文件管理器") : tr("没能打开「%1」").arg(QFileInfo(path).fileName());
    const QString informative = reveal ? tr("这台电脑上没有能打开文件夹的程序。它在：\n%1").arg(shown)
                                       : tr("这台电脑上没有能打开这种文件的程序。它在：\n%1").arg(shown);
    // The path is captured by value because the answer comes after this function has returned.
    alert.ask(message, informative, {tr("复制路径"), tr("好")}, [shown](int chosen) {
        if (chosen == 0)
            QGuiApplication::clipboard()->setText(shown);
    });
}

QString MainViewModel::pageFor(const Route& route, const AppModel& model)
{
    // An id that is not listed, such as that of a deleted recording, gives the record page.
    // follow() depends on this: it asks for a session pane only when this function has returned
    // the session page.
    if (const auto id = route.sessionID()) {
        const auto& sessions = model.sessions();
        if (std::none_of(sessions.begin(), sessions.end(), [&](const SessionMeta& m) { return m.id == *id; }))
            return u"record"_s;
    }
    for (const RoutePage& entry : routeTable)
        if (entry.kind == route.kind())
            return QString::fromUtf16(entry.page);
    return u"record"_s;
}

QString MainViewModel::placeholder() const
{
    return {};
}

void MainViewModel::follow()
{
    const Route& route = model_.route();
    const QString page = pageFor(route, model_);
    // The payload is part of the key so that moving between two recordings counts as a change
    // though the page name stays the same: payloads a and b give "session:a" and "session:b". The
    // record page drops it, so a session route that fell back and a plain record route both give
    // "record:" and nothing is rebuilt between them.
    const QString key = page + u':' + (page == u"record"_s ? QString() : route.payload());
    // List changes that do not affect the current page end here, which keeps its page object and
    // the state in it.
    if (page == page_ && key == pageKey_)
        return;
    page_ = page;
    pageKey_ = key;
    // Each series name gets a page of its own, so its typed question and tab start fresh.
    // The last one stays until the next replaces it, and the one replaced until its view is
    // gone (the window takes a replaced page down a little each turn): a view never reads none.
    if (page == u"series"_s) {
        if (seriesPane_)
            Teardown::shared().keepUntilDown(seriesPane_);
        seriesPane_ = new SeriesPaneModel(model_, alert_, *route.seriesName(), this);
    }
    // Each recording gets a page of its own, with fresh page state. The page it replaces is
    // off screen from now on: while it waits to go, it takes no moment or search meant for the new one.
    if (page == u"session"_s) {
        if (sessionPane_) {
            sessionPane_->retire();
            Teardown::shared().keepUntilDown(sessionPane_);
        }
        sessionPane_ = makeSessionPane(*route.sessionID());
    }
    if (page == u"help"_s) {
        if (helpPane_)
            Teardown::shared().keepUntilDown(helpPane_);
        helpPane_ = new HelpPane(model_, helpServices_ ? *helpServices_ : HelpServices::standard(), this);
    }
    // The ask page starts each visit with fresh view state; the question and its answers live in the model.
    if (page == u"askAll"_s) {
        if (askPane_)
            Teardown::shared().keepUntilDown(askPane_);
        // The callback captures the alert alone, so it does not depend on this object.
        Alert* alert = &alert_;
        askPane_ = new AskAllPane(model_, searchModel_ ? *searchModel_ : LocalAIModel::search(),
                                  [alert](const QString& message, const QString& informative, const QStringList& buttons,
                                          std::function<void(int)> answered) {
                                      alert->ask(message, informative, buttons, std::move(answered));
                                  },
                                  this);
    }
    // Comes last, so that a view reading the page objects on this signal finds the new ones in
    // place.
    emit pageChanged();
}

bool MainViewModel::guideDue() const
{
    // A request to see the guide again wins even after a welcome. On a first start neither key is
    // set, the defaults give false || !false, and the guide is due.
    return settings_.boolValue(welcomeAgainKey, false) || !settings_.boolValue(welcomedKey, false);
}

void MainViewModel::followGuide()
{
    // Each coming of the guide starts at the step it is asked to.
    if (!guideDue() && guide_) {
        // Deferred because the guide's own done signal can lead here, through finishGuide() and
        // the settings change, while the guide is still emitting.
        guide_->deleteLater();
        guide_ = nullptr;
    }
    emit guideDueChanged();
}

Onboarding* MainViewModel::guide()
{
    if (!guideDue())
        return nullptr;
    // Built on the first read while due, then reused until followGuide() drops it.
    if (!guide_) {
        guide_ = new Onboarding(model_, guideSettings_ ? *guideSettings_ : SettingsServices::standard(),
                                guidePermissions_ ? *guidePermissions_ : PermissionServices::standard(), this);
        connect(guide_, &Onboarding::done, this, &MainViewModel::finishGuide);
    }
    return guide_;
}

QObject* MainViewModel::guideObject() { return guide(); }

HelpPane* MainViewModel::helpPane() { return helpPane_.data(); }
QObject* MainViewModel::helpPaneObject() { return helpPane_.data(); }

QObject* MainViewModel::spotlightObject() { return &SpotlightCenter::shared(); }

// Must be called before the guide is first read: guide() takes these when it builds one, and an
// existing guide is not rebuilt.
void MainViewModel::setGuideServices(SettingsServices settings, PermissionServices permissions)
{
    guideSettings_ = std::move(settings);
    guidePermissions_ = std::move(permissions);
}

// Used from the next help page built; one that already exists keeps the services it was given.
void MainViewModel::setHelpServices(HelpServices services) { helpServices_ = std::move(services); }

void MainViewModel::finishGuide()
{
    // Both writes are needed, since guideDue() stays true while either key asks for the guide.
    // After a repeat showing, welcomed is already true and only the second write ends it.
    settings_.set(welcomedKey, true);
    settings_.set(welcomeAgainKey, false);
}

void MainViewModel::appeared()
{
    // The callback may run after this object has gone, hence the guarded pointer.
    const QPointer<MainViewModel> self(this);
    // A library that already holds recordings counts as welcomed, so the guide is not due for it
    // unless welcomeAgain is set. The check waits for the load because a list that is still empty
    // would say nothing about the library.
    model_.whenLibraryLoaded([self] {
        if (self && !self->settings_.boolValue(welcomedKey, false) && !self->model_.sessions().empty())
            self->settings_.set(welcomedKey, true);
    });
}

bool MainViewModel::dropFiles(const QList<QUrl>& urls)
{
    QList<QUrl> kept;
    for (const QUrl& url : urls)
        if (isMedia(url))
            kept.append(url);
    // Items that are not media are left out silently: of a web link, a .txt and an .mp3 file, only
    // the last is kept. Both refusals come before the route changes, so a refused drop leaves the
    // page and the import queue as they were.
    if (kept.isEmpty() || model_.recorder().isBusy())
        return false;
    model_.setRoute(Route::record());
    model_.enqueueImports(kept, false);
    return true;
}

bool MainViewModel::openLink(const QString& link) { return LinkPolicy::open(model_, link); }

void MainViewModel::askToDelete()
{
    const auto meta = model_.pendingDelete();
    // Clearing the pending delete in the callbacks below can bring this slot round again; the
    // empty value stops it before a second question is asked.
    if (!meta)
        return;
    // Copied because the answer comes later, and the callback clears the pending delete before it
    // uses the id.
    const QString id = meta->id;
    const QString text = tr("「%1」的录音、视频、转写稿和总结会一起移到回收站，需要时还能从回收站找回。").arg(ShownNames::inLine(meta->title));
    if (!share_ || !share_->record(id)) {
        alert_.ask(tr("把这条记录移到回收站？"), text, {tr("移到回收站"), tr("取消")}, [this, id](int answer) {
            // Cleared for every answer, including cancel (1) and closing (-1), so that no request
            // stays pending; only 0 deletes.
            model_.setPendingDelete(std::nullopt);
            if (answer == 0)
                model_.deleteSession(id);
        });
        return;
    }
    // The record is read while the folder is still in the library; the online page is
    // deleted in the background and the move does not wait for it.
    alert_.ask(tr("把这条记录移到回收站？"), text + u"\n\n"_s + tr("这条录音的网页报告还在线上分享，要一起删掉吗？"),
               {tr("移到回收站，并删除在线报告"), tr("只移到回收站，链接保留"), tr("取消")}, [this, id](int answer) {
                   model_.setPendingDelete(std::nullopt);
                   // Tested again because the share center may have changed since the question was
                   // asked.
                   if (answer == 0 && share_)
                       share_->deleteOnline(id);
                   // Answer 0 deletes the online page and the recording, 1 only the recording; 2
                   // (cancel) and -1 (closed) do neither.
                   if (answer == 0 || answer == 1)
                       model_.deleteSession(id);
               });
}

// askToDelete() reads this when it runs, but a session pane is given the value at its creation, so
// a later change does not reach an existing pane through here.
void MainViewModel::setShareCenter(ShareCenter* center) { share_ = center; }

// Used from the next ask page built; with null that page gets LocalAIModel::search().
void MainViewModel::setSearchModel(LocalAIModel* model) { searchModel_ = model; }

QObject* MainViewModel::sidebarObject() { return sidebar_; }
QObject* MainViewModel::recordPaneObject() { return recordPane_; }

QObject* MainViewModel::liveRecordingObject() { return liveRecording_; }
QObject* MainViewModel::alertObject() { return &alert_; }
QObject* MainViewModel::seriesPaneObject() { return seriesPane_.data(); }
QObject* MainViewModel::sessionPaneObject() { return sessionPane_.data(); }
SessionPane* MainViewModel::sessionPane() { return sessionPane_.data(); }

SessionPane* MainViewModel::makeSessionPane(const QString& id)
{
    const auto& sessions = model_.sessions();
    // The result is dereferenced below without a check, so the id must be in the list. follow()
    // ensures this by calling only after pageFor() has found it there.
    const auto meta = std::find_if(sessions.begin(), sessions.end(), [&](const SessionMeta& m) { return m.id == id; });
    SessionPaneHooks hooks;
    hooks.openLink = [this](const QString& link) { return LinkPolicy::open(model_, link); };
    // Worked out on each call from the recording passed in, not from the entry the pane was
    // created with. The result is made of plain maps and lists, which QML can read directly.
    hooks.seriesMenu = [this](const SessionMeta& recording) {
        QVariantList items;
        for (const SeriesMenuModel::Item& item : SeriesMenuModel::items(model_, recording))
            items.append(QVariantMap{{u"title"_s, item.title}, {u"name"_s, item.name}});
        return QVariantMap{{u"label"_s, SeriesMenuModel::label(recording)},
                           {u"items"_s, items},
                           {u"canRemove"_s, SeriesMenuModel::canRemove(recording)}};
    };
    hooks.newSeries = [this](const QString& recording) { SeriesMenuModel::newSeries(model_, alert_, recording); };
    hooks.outline = outline_;
    hooks.sharing = share_.data();
    hooks.ask = [alert = &alert_](const QString& message, const QString& informative, const QStringList& buttons,
                                  std::function<void(int)> answered) {
        alert->ask(message, informative, buttons, std::move(answered));
    };
    hooks.spotlight = &SpotlightCenter::shared();
    return new SessionPane(model_, *meta, std::move(hooks), this);
}
SeriesPaneModel* MainViewModel::seriesPane() { return seriesPane_.data(); }
QObject* MainViewModel::askPaneObject() { return askPane_.data(); }
AskAllPane* MainViewModel::askPane() { return askPane_.data(); }
QObject* MainViewModel::outlineObject() { return outline_; }
