#pragma once

#include "ui/settings/OptionList.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class KnownVoicesSection;
class MeetingSection;
class NotesFolderSection;
class SettingsPane;

// The recording page: the "录制" section (speech language with its model, the
// three steps after a recording, the silence stop, the writing language, where
// the recordings lie), then the meeting, notes folder and known voices sections.
// Each control writes its setting at once on a change, never merely when shown.
class RecordingPage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* locales READ localesObject CONSTANT)
    Q_PROPERTY(QString modelState READ modelState NOTIFY modelChanged)
    Q_PROPERTY(QString modelText READ modelText NOTIFY modelChanged)
    Q_PROPERTY(QString installCommand READ installCommand NOTIFY modelChanged)
    Q_PROPERTY(bool autoSummarize READ autoSummarize NOTIFY changed)
    Q_PROPERTY(bool autoClean READ autoClean NOTIFY changed)
    Q_PROPERTY(bool findSpeakers READ findSpeakers NOTIFY changed)
    Q_PROPERTY(QObject* autoStops READ autoStopsObject CONSTANT)
    Q_PROPERTY(QObject* summaryLanguages READ summaryLanguagesObject CONSTANT)
    Q_PROPERTY(QObject* meeting READ meetingObject CONSTANT)
    Q_PROPERTY(QObject* notesFolder READ notesFolderObject CONSTANT)
    Q_PROPERTY(QObject* voices READ voicesObject CONSTANT)

public:
    explicit RecordingPage(SettingsPane& pane);
    ~RecordingPage() override;

    // What the page knows of the chosen language's model: "checking", "installed",
    // "installable" (PackageKit can bring it), "installing", "manual" (the user runs
    // the apt command), "unavailable" (nothing here transcribes it).
    const QString& modelState() const { return modelState_; }
    const QString& modelText() const { return modelText_; }
    const QString& installCommand() const { return installCommand_; }
    const QString& locale() const { return locale_; }
    bool autoSummarize() const { return autoSummarize_; }
    bool autoClean() const { return autoClean_; }
    bool findSpeakers() const { return findSpeakers_; }
    OptionList& locales() { return locales_; }
    OptionList& autoStops() { return autoStops_; }
    OptionList& summaryLanguages() { return summaryLanguages_; }
    MeetingSection& meeting() { return *meeting_; }
    NotesFolderSection& notesFolder() { return *notesFolder_; }
    KnownVoicesSection& voices() { return *voices_; }

    Q_INVOKABLE void chooseLocale(const QString& locale);
    Q_INVOKABLE void installModel();
    Q_INVOKABLE void copyInstallCommand();
    Q_INVOKABLE void setAutoSummarize(bool on);
    Q_INVOKABLE void setAutoClean(bool on);
    Q_INVOKABLE void setFindSpeakers(bool on);
    Q_INVOKABLE void chooseAutoStop(const QString& minutes);
    Q_INVOKABLE void chooseSummaryLanguage(const QString& raw);
    Q_INVOKABLE void openLibraryFolder();

    // Waits for the model checks under way (tests).
    bool isChecking() const { return checks_ > 0; }

signals:
    void changed();
    void modelChanged();

private:
    QObject* localesObject() { return &locales_; }
    QObject* autoStopsObject() { return &autoStops_; }
    QObject* summaryLanguagesObject() { return &summaryLanguages_; }
    QObject* meetingObject();
    QObject* notesFolderObject();
    QObject* voicesObject();
    QCoro::Task<> checkModels(bool survey);
    QCoro::Task<> runInstall(QString locale);
    void setModel(const QString& state, const QString& text, const QString& command = {});

    SettingsPane& pane_;
    OptionList locales_;
    OptionList autoStops_;
    OptionList summaryLanguages_;
    QString locale_;
    bool autoSummarize_;
    bool autoClean_;
    bool findSpeakers_;
    qint64 autoStop_;
    QString summaryLanguage_;
    QString modelState_ = QStringLiteral("checking");
    QString modelText_;
    QString installCommand_;
    int checks_ = 0;
    QString failedLocale_;  // the language whose install last failed
    MeetingSection* meeting_;
    NotesFolderSection* notesFolder_;
    KnownVoicesSection* voices_;
};
