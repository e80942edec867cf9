// Draws the main window over a library made for the picture and saves PNGs:
//   orlatch_shell_shot <out folder> <zh|en> <light|dark>
// One picture a scene and size: empty, library (40 recordings over 10 days in
// three series), series (its page with a summary and questions), error (the
// series page with its error card), trash (the Trash question of a shared
// recording), and with the keyboard on a control, as Tab leaves it (a sidebar
// row on the series page, a pill of the record page, a chip of the vocabulary
// page); names (a recording titled with a right-to-left override, in a series
// of 300 CJK characters, among recordings titled with the tests' canaries) and
// longNames (the recording of 300 CJK characters, its row menu and series menu
// open) and appMenu (the menu bar's first menu open over an empty library), at
// 1280×800 and 860×560. Run under an X server, where Qt Quick draws with its shaders.

#include "app/model/AppModel.h"
#include "base/Settings.h"
#include "core/L10n.h"
#include "exchange/ModelShareHost.h"
#include "exchange/ShareCenter.h"
#include "support/Canaries.h"
#include "support/FindNamed.h"
#include "support/SilentShareDialogs.h"
#include "library/SeriesStore.h"
#include "library/SessionStore.h"
#include "support/TempHome.h"
#include "ui/kit/Theme.h"
#include "ui/main/Alert.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainViewModel.h"
#include "ui/main/SeriesPaneModel.h"
#include "ui/record/OutlineSheet.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(Orlatch_MainPlugin)

using namespace Qt::StringLiterals;

namespace {

// The first control at or under the item of that name that Tab stops at; none when there is none.
QQuickItem* tabStopIn(QQuickItem* item, const QString& name, bool inside = false)
{
    inside = inside || item->objectName() == name;
    if (inside && item->activeFocusOnTab() && item->isVisible())
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = tabStopIn(child, name, inside))
            return found;
    return nullptr;
}

const QStringList seriesNames{u"产品增长课"_s, u"周会 <b>x</b>"_s, u"读书会"_s};

void fill(SessionStore& store)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList topics{u"冷启动的三种做法"_s, u"<b>x</b> 用户访谈"_s, u"定价与留存"_s, u"本周进度"_s,
                             u"第三章讨论"_s, u"增长实验复盘"_s, u"招聘计划"_s, u"季度目标"_s};
    for (int i = 0; i < 40; ++i) {
        const QDateTime at = now.addSecs(-qint64(i) * 6 * 3600 - 600);  // 40 recordings over 10 days
        SessionMeta meta = store.create(i % 3 ? RecordingKind::online : RecordingKind::inPerson, u"zh-CN"_s, at);
        meta.title = topics[i % topics.size()] + (i > 7 ? u" "_s + QString::number(i) : QString());
        meta.titleIsAutomatic = false;
        meta.state = SessionMeta::State::ready;
        meta.duration = 600 + i * 97;
        if (i % 4 != 3)
            meta.series = seriesNames[i % 3];
        if (i == 2)
            meta.needsTranscript = true;
        store.save(meta);
        store.saveTranscript({{0, 5, u"今天先讲结论，再讲方法。"_s}, {754, 760, u"第二场讲到了复习和冷启动。"_s}}, meta.id);
        if (i % 5 != 4)
            store.saveSummary(u"# "_s + meta.title + u"\n\n一句话：这一场讲了"_s + topics[i % topics.size()] + u"。\n"_s, meta.id);
    }
    SeriesStore::saveSummary(u"# 产品增长课总览\n\n## 一句话\n\n整门课围绕冷启动、留存和定价展开。\n\n"
                             u"## 每一场\n\n- 第1场：冷启动的三种做法\n- 第2场：<b>x</b> 用户访谈\n\n"
                             u"## 贯穿始终的观点\n\n先验证需求，再扩大渠道。\n"_s,
                             seriesNames[0]);
    SeriesStore::saveAskHistory(
        {AskEntry{u"哪几场讲过冷启动？"_s, u"第1场和第4场都讲过，见 [第1场 12:34](kest-open:x@754)。"_s,
                  QDateTime::currentDateTimeUtc().addDays(-1)},
         AskEntry{u"<b>x</b> 是什么意思？"_s, u"这是一个**测试**标题，应当原样显示：<b>x</b>。"_s,
                  QDateTime::currentDateTimeUtc()}},
        seriesNames[0]);
}

// Recordings titled with the canaries, a long English title among them; the right-to-left
// one in the series of 300 CJK characters, that one in the right-to-left series.
std::vector<SessionMeta> fillNames(SessionStore& store)
{
    QStringList titles = canaries::all;
    titles << u"Quarterly planning review with the design, research and growth teams, "_s.repeated(5).left(300);
    std::vector<SessionMeta> made;
    const QDateTime now = QDateTime::currentDateTime();
    for (qsizetype i = 0; i < titles.size(); ++i) {
        SessionMeta meta = store.create(RecordingKind::online, u"zh-CN"_s, now.addSecs(-qint64(i) * 3600 - 600));
        meta.title = titles[i];
        meta.titleIsAutomatic = false;
        meta.state = SessionMeta::State::ready;
        meta.duration = 1800;
        if (titles[i] == canaries::rightToLeft)
            meta.series = canaries::longCJK;
        else if (titles[i] == canaries::longCJK)
            meta.series = canaries::rightToLeft;
        store.save(meta);
        store.saveTranscript({{0, 5, u"今天先讲结论，再讲方法。"_s}}, meta.id);
        made.push_back(meta);
    }
    return made;
}

const SessionMeta& titled(const std::vector<SessionMeta>& made, const QString& title)
{
    return *std::find_if(made.begin(), made.end(), [&](const SessionMeta& m) { return m.title == title; });
}

// The sidebar's menu of that recording open at its row, with its series menu beside it.
void openRowMenu(QQuickWindow& window, const QString& id)
{
    QQuickItem* content = window.contentItem();
    QObject* sidebar = findNamed(content, u"sidebar"_s);
    auto* row = qobject_cast<QQuickItem*>(findNamed(content, u"sidebar.session."_s + id));
    if (!sidebar || !row) {
        std::fprintf(stderr, "no row: %d %d\n", !!sidebar, !!row);
        return;
    }
    // The menu is made when it first opens.
    QMetaObject::invokeMethod(sidebar, "openMenu", Q_ARG(QVariant, id), Q_ARG(QVariant, QVariant::fromValue(row)));
    QObject* menu = findNamed(content, u"sidebar.rowMenu"_s);
    QObject* series = findNamed(content, u"sidebar.seriesMenu"_s);
    if (!menu || !series) {
        std::fprintf(stderr, "no row menu: %d %d\n", !!menu, !!series);
        return;
    }
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, 0));
    if (item) {
        series->setProperty("parent", QVariant::fromValue(item));
        QMetaObject::invokeMethod(series, "open");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: orlatch_shell_shot <out folder> <zh|en> <light|dark>\n");
        return 2;
    }
    const QString out = args[1];
    QDir().mkpath(out);
    L10n::useInterfaceLanguage(args[2] == u"en"_s);
    Theme::instance()->setDark(args[3] == u"dark"_s);

    int failures = 0;
    // The scenes with the keyboard on a control: the control's name.
    const QMap<QString, QString> focused{{u"focusSidebar"_s, u"sidebar.list"_s},
                                         {u"focusRecord"_s, u"option.language.pill"_s},
                                         {u"focusVocabulary"_s, u"vocab.show"_s}};
    for (const QString& scene : {u"empty"_s, u"library"_s, u"series"_s, u"error"_s, u"prompt"_s, u"outline"_s, u"trash"_s,
                                 u"focusSidebar"_s, u"focusRecord"_s, u"focusVocabulary"_s, u"names"_s, u"longNames"_s,
                                 u"appMenu"_s}) {
        TempHome home;
        Settings::standard().set(u"welcomed"_s, true);
        SessionStore store;
        const bool names = scene == u"names"_s || scene == u"longNames"_s;
        const std::vector<SessionMeta> named = names ? fillNames(store) : std::vector<SessionMeta>();
        if (scene != u"empty"_s && scene != u"appMenu"_s && !names)
            fill(store);
        AppServices services;
        AppModel model(store, services);
        if (scene == u"focusSidebar"_s)
            model.setRoute(Route::series(seriesNames[0]));
        if (scene == u"focusVocabulary"_s)
            model.setRoute(Route::vocabulary());
        if (names)
            model.setRoute(Route::session(titled(named, scene == u"names"_s ? canaries::rightToLeft : canaries::longCJK).id));
        if (scene == u"series"_s || scene == u"prompt"_s) {
            model.setRoute(Route::series(seriesNames[0]));
        } else if (scene == u"error"_s) {
            model.setRoute(Route::series(seriesNames[1]));
            model.setError(AppModel::ErrorMap::summary, AppModel::seriesKey(seriesNames[1]),
                           u"没有连上语言模型服务：127.0.0.1:9 拒绝连接。请在设置里检查地址和密钥，然后再试一次。"_s);
        }
        Alert alert;
        MainViewModel view(model, Settings::standard(), alert);
        if (scene == u"error"_s)
            view.seriesPane()->setTab(u"summary"_s);
        if (scene == u"series"_s)
            view.seriesPane()->setTab(u"ask"_s);
        if (scene == u"prompt"_s)
            view.seriesPane()->renameTo(seriesNames[1]);  // onto another series: the merge question
        ModelShareHost shareHost(model);
        SilentShareDialogs shareDialogs;
        ShareCenter share(shareHost, shareDialogs, Settings::standard());
        view.setShareCenter(&share);
        if (scene == u"trash"_s) {
            const SessionMeta shown = store.all().front();
            ShareFile::write(store.file(u"share.json"_s, shown.id),
                             ShareRecord{u"p1"_s, u"https://share.orlatch.app/p/1"_s, u"t"_s, QString(64, u'0'), 3,
                                         QDateTime::currentDateTimeUtc()});
            model.setRoute(Route::session(shown.id));
            model.setPendingDelete(shown);
        }
        if (scene == u"outline"_s)
            view.outline().present(u"一、冷启动\n二、留存 <b>x</b>\n"_s.repeated(3), [](const QString&) {});
        MainCommands commands([] {});
        QQmlApplicationEngine engine;
        engine.setInitialProperties({{u"commands"_s, QVariant::fromValue(&commands)},
                                     {u"view"_s, QVariant::fromValue(static_cast<QObject*>(&view))}});
        engine.load(QUrl(u"qrc:/qt/qml/Orlatch/Main/MainWindow.qml"_s));
        auto* window = engine.rootObjects().isEmpty() ? nullptr
                                                      : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
        if (!window)
            return 1;
        window->setPosition(0, 0);
        // The series page shows the sidebar's end, where the series are listed.
        if (scene == u"series"_s)
            if (QObject* list = window->findChild<QObject*>(u"sidebar.list"_s))
                QTimer::singleShot(200, list, [list] { QMetaObject::invokeMethod(list, "positionViewAtEnd"); });
        for (const QSize size : {QSize(1280, 800), QSize(860, 560)}) {
            window->resize(size);
            window->show();
            int frames = 0;
            QEventLoop loop;
            // A few frames in: the lists, the layout and the fonts have settled.
            const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
                if (++frames == 6)
                    loop.quit();
                else
                    window->update();
            });
            QTimer::singleShot(20'000, &loop, &QEventLoop::quit);
            window->update();
            loop.exec();
            QObject::disconnect(connection);
            if (scene == u"longNames"_s || scene == u"appMenu"_s) {
                if (scene == u"longNames"_s)
                    openRowMenu(*window, titled(named, canaries::longCJK).id);
                else if (QObject* menu = findNamed(window->contentItem(), u"menuBar.app"_s))
                    QMetaObject::invokeMethod(menu, "open");  // its items are made as it opens
                frames = 0;
                QEventLoop menus;
                const auto drawn = QObject::connect(window, &QQuickWindow::frameSwapped, &menus, [&] {
                    if (++frames == 6)
                        menus.quit();
                    else
                        window->update();
                });
                QTimer::singleShot(5'000, &menus, &QEventLoop::quit);
                window->update();
                menus.exec();
                QObject::disconnect(drawn);
            }
            if (focused.contains(scene)) {
                QQuickItem* stop = tabStopIn(window->contentItem(), focused[scene]);
                if (!stop) {
                    std::fprintf(stderr, "%s: no control to give the keyboard\n", qPrintable(scene));
                    ++failures;
                    continue;
                }
                stop->forceActiveFocus(Qt::TabFocusReason);
                frames = 0;
                QEventLoop settle;
                const auto again = QObject::connect(window, &QQuickWindow::frameSwapped, &settle, [&] {
                    if (++frames == 3)
                        settle.quit();
                    else
                        window->update();
                });
                QTimer::singleShot(5'000, &settle, &QEventLoop::quit);
                window->update();
                settle.exec();
                QObject::disconnect(again);
            }
            const QString name = QStringLiteral("%1/%2-%3-%4-%5x%6.png")
                                     .arg(out, scene, args[2], args[3])
                                     .arg(size.width())
                                     .arg(size.height());
            if (!window->grabWindow().save(name))
                ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
