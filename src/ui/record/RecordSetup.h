#pragma once

#include "library/RecordingKind.h"
#include "base/RowListModel.h"
#include "recording/AppAudio.h"
#include "services/RecordingSource.h"
#include "services/ScreenMode.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>

#include <optional>

class AppModel;
class InputDeviceList;
class LinkSheet;
class OutlineSheet;
class PermissionLine;
class ProcessingCards;
class RecordingController;
class SoundCheckPanel;
class SoundChecker;

// The record page while nothing records: the source cards, the options row,
// the sound check, a failed start's notice, the Start button, the import row
// with its cards, the permission line and the tips. Every choice is written to
// the settings the moment it changes; Start reads the settings back, so every
// way of starting records what this page shows. Made afresh each time the
// recorder returns to idle, reading its fields from the settings then.
class RecordSetup : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString source READ sourceName NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    Q_PROPERTY(bool usesMic READ usesMic NOTIFY changed)
    Q_PROPERTY(bool recordsScreen READ recordsScreen NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    // The same as list models set in place: a card or pill that stays keeps its view (and the keyboard).
    Q_PROPERTY(QAbstractListModel* cardRows READ cardRows CONSTANT)
    Q_PROPERTY(QAbstractListModel* optionRows READ optionRows CONSTANT)
    Q_PROPERTY(QVariantList languageRows READ languageRows NOTIFY changed)
    Q_PROPERTY(QVariantList micRows READ micRows NOTIFY changed)
    Q_PROPERTY(QVariantList soundRows READ soundRows NOTIFY changed)
    Q_PROPERTY(QVariantList screenRows READ screenRows NOTIFY changed)
    Q_PROPERTY(QVariantList appChooserRows READ appChooserRows NOTIFY appChooserChanged)
    Q_PROPERTY(bool choosingApp READ choosingApp NOTIFY appChooserChanged)
    Q_PROPERTY(QString appAlert READ appAlert NOTIFY appChooserChanged)
    Q_PROPERTY(bool bluetoothWarning READ bluetoothWarning NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    // Said before the start when the chosen language has no speech model here; else empty.
    Q_PROPERTY(QString speechNote READ speechNote NOTIFY changed)
    Q_PROPERTY(QString errorSettings READ errorSettings NOTIFY changed)
    Q_PROPERTY(QString errorButtonTitle READ errorButtonTitle NOTIFY changed)
    Q_PROPERTY(bool canStart READ canStart NOTIFY changed)
    Q_PROPERTY(QString hotKeyText READ hotKeyText NOTIFY changed)
    Q_PROPERTY(bool showTips READ showTips NOTIFY changed)
    // The tips are closed and their hint was never seen: the page brings the header into view and asks for it.
    Q_PROPERTY(bool tipsHintDue READ tipsHintDue NOTIFY changed)
    Q_PROPERTY(QVariantList tips READ tipsList NOTIFY changed)
    Q_PROPERTY(QObject* outlineSheet READ outlineSheetObject CONSTANT)
    Q_PROPERTY(QObject* linkSheet READ linkSheetObject CONSTANT)
    Q_PROPERTY(QObject* processing READ processingObject CONSTANT)
    Q_PROPERTY(QObject* permission READ permissionObject CONSTANT)
    Q_PROPERTY(QObject* soundCheck READ soundCheckObject CONSTANT)

public:
    RecordSetup(AppModel& model, RecordingController* recorder, InputDeviceList& mics, SoundChecker* checker,
                QObject* parent = nullptr);
    ~RecordSetup() override;

    // --- View state (read from the settings on creation) ---
    RecordingKind kind() const { return kind_; }
    bool includeMic() const { return includeMic_; }
    const std::optional<QString>& micDevice() const { return micDevice_; }
    const std::optional<QString>& audioApp() const { return audioApp_; }
    ScreenMode screenMode() const { return screenMode_; }
    bool captureSlides() const { return captureSlides_; }
    const QString& locale() const { return locale_; }
    const QString& outline() const { return outline_; }
    const AppAudio::Choices& audioChoices() const { return audioChoices_; }

    // --- Derived ---
    RecordingSource source() const;
    QString sourceName() const;
    bool online() const { return kind_ == RecordingKind::online; }
    bool usesMic() const { return kind_ == RecordingKind::inPerson || includeMic_; }
    bool recordsScreen() const { return online() && screenMode_ == ScreenMode::on; }
    QString captureText() const;  // of the selected card
    QVariantList cards() const;
    QVariantList options() const;
    QAbstractListModel* cardRows() { return &cardRows_; }
    QAbstractListModel* optionRows() { return &optionRows_; }
    QString micValue() const;
    QString micSelection() const;  // the picker's current value: "off", "" or a uid
    QVariantList languageRows() const;
    QVariantList micRows() const;
    QVariantList soundRows() const;
    QVariantList screenRows() const;
    bool bluetoothWarning() const;
    QString errorMessage() const;
    QString speechNote() const;
    QString errorSettings() const;  // what the error card's button opens; empty without one
    QString errorButtonTitle() const;
    bool canStart() const;
    QString hotKeyText() const;
    bool showTips() const { return showTips_; }
    struct Tip {
        QString symbol;
        QString text;
    };
    std::vector<Tip> tips() const;
    QVariantList tipsList() const;
    // The space above the column: none below 640 high, then rising, at most 260.
    Q_INVOKABLE static double topInset(double height);
    // The page column: 620 wide up to a page of 1000, growing to 806 at 1800.
    Q_INVOKABLE static double columnWidth(double available);

    // The app chooser over the desktop's applications ("添加其他 App…").
    bool choosingApp() const { return choosingApp_; }
    QVariantList appChooserRows() const;
    QString appAlert() const { return appAlert_; }

    OutlineSheet& outlineSheet() { return *outlineSheet_; }
    LinkSheet& linkSheet() { return *linkSheet_; }
    ProcessingCards& processing() { return *processing_; }
    PermissionLine& permission() { return *permission_; }
    SoundCheckPanel* soundCheck() { return soundCheck_; }
    QObject* outlineSheetObject();
    QObject* linkSheetObject();
    QObject* processingObject();
    QObject* permissionObject();
    QObject* soundCheckObject();

    // --- Handlers ---
    Q_INVOKABLE void chooseSource(const QString& source);  // "web", "meeting", "mic"
    Q_INVOKABLE void chooseLocale(const QString& locale);
    Q_INVOKABLE void chooseMic(const QString& value);   // "off", "" (the default input) or a uid
    Q_INVOKABLE void chooseApp(const QString& value);   // "" (the whole computer) or an offered app's path
    Q_INVOKABLE void chooseScreen(bool on);
    Q_INVOKABLE void toggleSlides();
    Q_INVOKABLE void editOutline();
    Q_INVOKABLE void start();
    Q_INVOKABLE void chooseFiles();  // the view shows its file chooser
    Q_INVOKABLE void importFiles(const QList<QUrl>& files);
    Q_INVOKABLE void pasteLink();
    Q_INVOKABLE void toggleTips();
    bool tipsHintDue() const;
    Q_INVOKABLE void requestTipsHint();
    Q_INVOKABLE void withdrawTipsHint();  // the page goes
    Q_INVOKABLE void openSettings(const QString& target);
    Q_INVOKABLE void refreshAppChoices();
    Q_INVOKABLE void chooseOtherApp();            // opens the chooser
    Q_INVOKABLE void addOtherApp(const QString& path);
    Q_INVOKABLE void closeAppChooser();
    void syncFromSettings();

    // Lists of apps, replaceable by tests: running apps and known apps (read off the
    // GUI thread), and the apps playing now (asked without waiting; the answer may
    // come on any thread).
    std::function<std::vector<AppAudio::App>()> runningApps;
    std::function<std::vector<AppAudio::App>(const QStringList&)> knownApps;
    std::function<void(std::function<void(QSet<QString>)>)> playingApps;
    std::function<std::vector<AppAudio::App>()> installedApps;  // what the chooser lists
    // Whether the language has a speech model on this machine: it reads the model files, so it
    // is asked off the GUI thread, when the page is made, the language changes or the app
    // becomes active.
    std::function<bool(const QString& locale)> hasSpeechModel;
    void checkSpeechModel();

signals:
    void changed();
    void appChooserChanged();
    void filesRequested();

private:
    void appsListed(const std::vector<AppAudio::App>& running, const std::vector<AppAudio::App>& known,
                    const QSet<QString>& playing);
    void refreshSoundCheck();
    std::optional<QString> appName() const;
    QString micDeviceName(const QString& uid) const;

    AppModel& model_;
    QPointer<RecordingController> recorder_;
    InputDeviceList& mics_;

    RecordingKind kind_;
    bool includeMic_;
    std::optional<QString> micDevice_;
    std::optional<QString> audioApp_;
    AppAudio::Choices audioChoices_;
    RowListModel cardRows_{{"source"}};
    RowListModel optionRows_{{"id"}};
    bool listingApps_ = false;   // a listing runs; its answer comes back here
    std::optional<QString> localeWithoutModel_;  // as last found
    int modelChecks_ = 0;                         // the latest check's number: only its answer counts
    bool listAppsAgain_ = false; // asked for again meanwhile
    ScreenMode screenMode_;
    bool captureSlides_;
    QString locale_;
    QString outline_;
    bool showTips_ = false;
    bool choosingApp_ = false;
    QString appAlert_;

    OutlineSheet* outlineSheet_;
    LinkSheet* linkSheet_;
    ProcessingCards* processing_;
    PermissionLine* permission_;
    SoundCheckPanel* soundCheck_ = nullptr;
};
