#include "ui/settings/SettingsPane.h"

#include "base/FileError.h"
#include "base/Settings.h"
#include "core/AppLog.h"
#include "platform/desktop/LoginItem.h"
#include "ui/settings/AISettingsPage.h"
#include "ui/settings/AboutPage.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/NoticesSheet.h"
#include "ui/settings/RecordingPage.h"
#include "ui/settings/TemplatesSection.h"

#include <QGuiApplication>
#include <QVariantMap>

using namespace Qt::StringLiterals;

// Adding a page: its view (a QML file listed in this folder's CMakeLists.txt, with a
// `page` property for its view model) and its view model, in the page's line here.
SettingsPane::PageBuild SettingsPane::build(Page page)
{
    switch (page) {
    case Page::general:
        return {u"GeneralPage.qml"_s, [](SettingsPane& pane) -> QObject* { return new GeneralPage(pane); }};
    case Page::recording:
        return {u"RecordingPage.qml"_s, [](SettingsPane& pane) -> QObject* { return new RecordingPage(pane); }};
    case Page::ai:
        return {u"AISettingsPage.qml"_s, [](SettingsPane& pane) -> QObject* { return new AISettingsPage(pane); }};
    case Page::templates:
        return {u"TemplatesPage.qml"_s, [](SettingsPane& pane) -> QObject* { return new TemplatesSection(pane); }};
    case Page::about:
        return {u"AboutPage.qml"_s, [](SettingsPane& pane) -> QObject* { return new AboutPage(pane); }};
    }
    return {};
}

const QList<SettingsPane::Page>& SettingsPane::allPages()
{
    static const QList<Page> pages{Page::general, Page::recording, Page::ai, Page::templates, Page::about};
    return pages;
}

QString SettingsPane::rawValue(Page page)
{
    switch (page) {
    case Page::general: return u"general"_s;
    case Page::recording: return u"recording"_s;
    case Page::ai: return u"ai"_s;
    case Page::templates: return u"templates"_s;
    case Page::about: return u"about"_s;
    }
    return {};
}

std::optional<SettingsPane::Page> SettingsPane::page(const QString& raw)
{
    for (Page p : allPages())
        if (rawValue(p) == raw)
            return p;
    return std::nullopt;
}

QString SettingsPane::title(Page page)
{
    switch (page) {
    case Page::general: return tr("通用");
    case Page::recording: return tr("录制");
    case Page::ai: return tr("AI 接口");
    case Page::templates: return tr("模板", "settings.tab.templates");
    case Page::about: return tr("关于");
    }
    return {};
}

QString SettingsPane::symbol(Page page)
{
    switch (page) {
    case Page::general: return u"slider.horizontal.3"_s;
    case Page::recording: return u"mic"_s;
    case Page::ai: return u"cpu"_s;
    case Page::templates: return u"doc.text"_s;
    case Page::about: return u"info.circle"_s;
    }
    return {};
}

SettingsPane::SettingsPane(SettingsServices services, QObject* parent) : QObject(parent), services_(std::move(services))
{
    // Whoever writes the setting opens that page, also while the pane is on screen.
    connect(&services_.settings->changes(), &SettingsChanges::changed, this, [this](const QString& key) {
        if (key == pageKey)
            follow();
    });
    // What the system decides outside the app is read again whenever the app comes back.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                return;
            refreshLaunchAtLogin();
            emit activated();
        });
    launchAtLogin_ = LoginItem::mainApp().status() == LoginItem::Status::enabled;
    page_ = page(services_.settings->stringValue(pageKey, {})).value_or(Page::general);
    if (const auto made = build(page_).model)
        pageModel_ = made(*this);
}

SettingsPane::~SettingsPane() = default;

QVariantList SettingsPane::tabs() const
{
    QVariantList out;
    for (Page p : allPages())
        out.append(QVariantMap{{u"page"_s, rawValue(p)}, {u"title"_s, title(p)}, {u"symbol"_s, symbol(p)}});
    return out;
}

QUrl SettingsPane::pageView() const
{
    const QString view = build(page_).view;
    if (view.isEmpty())
        return {};
    return QUrl(u"qrc:/qt-project.org/imports/Orlatch/Settings/"_s + view);
}

void SettingsPane::showPage(const QString& raw)
{
    if (!page(raw))
        return;
    const auto go = [this, raw] {
        services_.settings->set(pageKey, raw);  // follow() shows it
        follow();  // also when the store could not write it
    };
    // A profile's form with changes not yet saved asks before its page goes.
    if (auto* ai = qobject_cast<AISettingsPage*>(pageModel_.data()); ai && page(raw) != page_)
        ai->leave(go);
    else
        go();
}

void SettingsPane::follow()
{
    const Page next = page(services_.settings->stringValue(pageKey, {})).value_or(page_);
    if (next == page_)
        return;
    page_ = next;
    // The old page's view goes with the signal; its model once nothing reads it any more.
    QObject* old = pageModel_;
    pageModel_ = nullptr;
    if (const auto made = build(page_).model)
        pageModel_ = made(*this);
    emit pageChanged();
    if (old)
        old->deleteLater();
}

void SettingsPane::setLaunchAtLogin(bool on)
{
    const LoginItem item = LoginItem::mainApp();
    try {
        if (on)
            item.registerItem();
        else
            item.unregisterItem();
    } catch (const FileError& e) {
        // Nothing is shown: the switch goes back to what the entry on disk says.
        AppLog::error(u"open at login: "_s + QString::fromStdString(e.what()));
    }
    refreshLaunchAtLogin();
    emit launchAtLoginChanged();  // also when it springs back to what it was
}

void SettingsPane::refreshLaunchAtLogin()
{
    const bool now = LoginItem::mainApp().status() == LoginItem::Status::enabled;
    if (now == launchAtLogin_)
        return;
    launchAtLogin_ = now;
    emit launchAtLoginChanged();
}

void SettingsPane::setShowsNotices(bool shown)
{
    if (shown == showsNotices())
        return;
    if (shown) {
        notices_ = new NoticesSheet(services_.noticesFile, this);
        connect(notices_, &NoticesSheet::dismissed, this, [this] { setShowsNotices(false); });
    } else {
        notices_->deleteLater();
        notices_ = nullptr;
    }
    emit showsNoticesChanged();
}

QObject* SettingsPane::noticesObject() const { return notices_; }
