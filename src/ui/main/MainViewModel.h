#pragma once

#include "app/model/Route.h"
#include "ui/help/HelpPane.h"
#include "ui/onboarding/PermissionList.h"
#include "ui/settings/SettingsServices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class AppModel;
class Alert;
class AskAllPane;
class LocalAIModel;
class SidebarModel;
class SeriesPaneModel;
class SessionPane;
class RecordPaneModel;
class LiveRecordingModel;
class OutlineSheet;
class Onboarding;
class Settings;
class ShareCenter;
class SpotlightCenter;

// The main window's root: which page the route shows, the first-run guide,
// media files dropped on the window, the move-to-Trash question, and where a
// clicked link may go.
class MainViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString page READ page NOTIFY pageChanged)
    Q_PROPERTY(QString pageKey READ pageKey NOTIFY pageChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY pageChanged)
    Q_PROPERTY(bool guideDue READ guideDue NOTIFY guideDueChanged)
    // The guide while it is due, made afresh each time it comes; none otherwise.
    Q_PROPERTY(QObject* guide READ guideObject NOTIFY guideDueChanged)
    Q_PROPERTY(QObject* helpPane READ helpPaneObject NOTIFY pageChanged)
    Q_PROPERTY(QObject* spotlight READ spotlightObject CONSTANT)
    Q_PROPERTY(QObject* sidebar READ sidebarObject CONSTANT)
    Q_PROPERTY(QObject* recordPane READ recordPaneObject CONSTANT)
    // The record page's live view while the recorder is busy; none without a real recorder.
    Q_PROPERTY(QObject* liveRecording READ liveRecordingObject CONSTANT)
    Q_PROPERTY(QObject* seriesPane READ seriesPaneObject NOTIFY pageChanged)
    // The page of the recording the route names; none on other pages.
    Q_PROPERTY(QObject* sessionPane READ sessionPaneObject NOTIFY pageChanged)
    Q_PROPERTY(QObject* askPane READ askPaneObject NOTIFY pageChanged)
    Q_PROPERTY(QObject* alert READ alertObject CONSTANT)
    Q_PROPERTY(QObject* outline READ outlineObject CONSTANT)

public:
    MainViewModel(AppModel& model, Settings& settings, Alert& alert, QObject* parent = nullptr);
    ~MainViewModel() override;

    // The page of a route: "session", "series", "record", "settings", "vocabulary",
    // "help" or "askAll". A recording that is not listed shows the record page.
    static QString pageFor(const Route& route, const AppModel& model);
    // The desktop had nothing to show (`reveal`) or open `path` with: said in the window,
    // with the path to copy.
    static void sayRefused(Alert& alert, const QString& path, bool reveal);
    QString page() const { return page_; }
    // Changes whenever the page must start with fresh view state (another recording or series).
    QString pageKey() const { return pageKey_; }
    // What a page still to come will hold; empty for the pages built here.
    QString placeholder() const;

    bool guideDue() const;
    Q_INVOKABLE void finishGuide();
    // Once the window is on screen: a library with recordings never shows the guide on its own.
    Q_INVOKABLE void appeared();

    // Queues the audio and video files among them and opens the record page; false
    // (nothing queued) when there is none or the recorder is busy.
    Q_INVOKABLE bool dropFiles(const QList<QUrl>& urls);

    // http, https and mailto go to the desktop; our own links only to recordings that exist.
    // True when the link was taken.
    Q_INVOKABLE bool openLink(const QString& link);

    // The share client whose records the Trash question names; none: nothing is shared.
    void setShareCenter(ShareCenter* center);
    // The search model the ask page offers; none: the shared one.
    void setSearchModel(LocalAIModel* model);
    // What the guide and the help page stand on; the app's own unless set (before they are made).
    void setGuideServices(SettingsServices settings, PermissionServices permissions);
    void setHelpServices(HelpServices services);

    Onboarding* guide();
    HelpPane* helpPane();

    SidebarModel& sidebar() { return *sidebar_; }
    RecordPaneModel& recordPane() { return *recordPane_; }
    LiveRecordingModel* liveRecording() { return liveRecording_; }
    SeriesPaneModel* seriesPane();
    SessionPane* sessionPane();
    AskAllPane* askPane();
    // The window's one outline editor; a page presents it with its outline and what to do on save.
    OutlineSheet& outline() { return *outline_; }

signals:
    void pageChanged();
    void guideDueChanged();

private:
    QObject* sidebarObject();
    QObject* recordPaneObject();
    QObject* liveRecordingObject();
    QObject* seriesPaneObject();
    QObject* sessionPaneObject();
    QObject* askPaneObject();
    QObject* alertObject();
    QObject* outlineObject();
    QObject* guideObject();
    QObject* helpPaneObject();
    QObject* spotlightObject();
    void followGuide();
    void follow();
    SessionPane* makeSessionPane(const QString& id);
    void askToDelete();

    AppModel& model_;
    Settings& settings_;
    QPointer<ShareCenter> share_;
    Alert& alert_;
    SidebarModel* sidebar_;
    RecordPaneModel* recordPane_;
    LiveRecordingModel* liveRecording_ = nullptr;
    OutlineSheet* outline_;
    QPointer<SeriesPaneModel> seriesPane_;
    QPointer<SessionPane> sessionPane_;
    QPointer<AskAllPane> askPane_;
    QPointer<LocalAIModel> searchModel_;
    QPointer<Onboarding> guide_;
    QPointer<HelpPane> helpPane_;
    std::optional<SettingsServices> guideSettings_;
    std::optional<PermissionServices> guidePermissions_;
    std::optional<HelpServices> helpServices_;
    QString page_;
    QString pageKey_;
};
