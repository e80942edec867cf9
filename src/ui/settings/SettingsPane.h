#pragma once

#include "ui/settings/NoticesSheet.h"
#include "ui/settings/SettingsServices.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariantList>

#include <functional>
#include <optional>


// The settings route of the main window: a bar of five tabs and the page chosen
// there, which follows the setting "settingsPage" (also while it is on screen, so
// that any part of the app can open the settings at a page). Only the shown page
// and its view model exist; what must survive a change of page lives here.
class SettingsPane : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString page READ pageRaw NOTIFY pageChanged)
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    // The shown page's view and view model; no view for a page still to come.
    Q_PROPERTY(QUrl pageView READ pageView NOTIFY pageChanged)
    Q_PROPERTY(QObject* pageModel READ pageModel NOTIFY pageChanged)
    // The about page's licence notices while they are shown; null otherwise.
    Q_PROPERTY(QObject* notices READ noticesObject NOTIFY showsNoticesChanged)

public:
    enum class Page { general, recording, ai, templates, about };  // in tab order
    static const QList<Page>& allPages();
    static QString rawValue(Page page);
    static std::optional<Page> page(const QString& raw);
    static QString title(Page page);
    static QString symbol(Page page);
    static inline const QString pageKey = QStringLiteral("settingsPage");

    // How a page is made: its view, a QML file of the Orlatch.Settings module, and
    // its view model, made for each visit with the pane as parent.
    struct PageBuild {
        QString view;
        std::function<QObject*(SettingsPane&)> model;
    };
    static PageBuild build(Page page);

    explicit SettingsPane(SettingsServices services, QObject* parent = nullptr);
    ~SettingsPane() override;

    const SettingsServices& services() const { return services_; }

    Page shownPage() const { return page_; }
    QString pageRaw() const { return rawValue(page_); }
    QVariantList tabs() const;
    QUrl pageView() const;
    QObject* pageModel() const { return pageModel_; }

    // A tab clicked: the page is stored, and so shown.
    Q_INVOKABLE void showPage(const QString& raw);

    // The provider profile opened on the AI page; none until a row is clicked or a profile added.
    const std::optional<QUuid>& editing() const { return editing_; }
    void setEditing(const std::optional<QUuid>& id) { editing_ = id; }

    // Whether the app opens at login: the autostart entry as it is on disk, read
    // when the pane is made, after each change and each time the app comes back.
    bool launchAtLogin() const { return launchAtLogin_; }
    void setLaunchAtLogin(bool on);
    void refreshLaunchAtLogin();

    bool showsNotices() const { return notices_ != nullptr; }
    void setShowsNotices(bool shown);
    NoticesSheet* notices() const { return notices_; }

signals:
    void pageChanged();
    void launchAtLoginChanged();
    void showsNoticesChanged();
    // The app became the active one again: what depends on the system outside it is read anew.
    void activated();

private:
    void follow();
    QObject* noticesObject() const;

    SettingsServices services_;
    Page page_ = Page::general;
    QPointer<QObject> pageModel_;
    std::optional<QUuid> editing_;
    bool launchAtLogin_ = false;
    QPointer<NoticesSheet> notices_;
};
