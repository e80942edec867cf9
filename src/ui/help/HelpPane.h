#pragma once

#include <QObject>
#include <QString>

#include <functional>

class AppModel;
class HelpQuestions;
class HelpRows;
class Settings;

// The few ways out of the help page.
struct HelpServices {
    Settings* settings = nullptr;  // none: the standard settings
    std::function<bool()> soundSettingsAvailable;
    std::function<void()> openSoundSettings;
    std::function<void(const QString& folder)> openFolder;
    std::function<void()> contactSupport;

    // The desktop's sound settings and file manager, the support mail.
    static HelpServices standard();
};

// The help page: three steps, the common questions (one open at a time, the
// first when the page opens), the shortcuts (the two global ones follow the
// user's hot keys), and the guide shown again.
class HelpPane : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* steps READ stepsObject CONSTANT)
    Q_PROPERTY(QObject* questions READ questionsObject CONSTANT)
    Q_PROPERTY(QObject* shortcuts READ shortcutsObject CONSTANT)
    Q_PROPERTY(QString open READ open NOTIFY openChanged)

public:
    HelpPane(AppModel& model, HelpServices services, QObject* parent = nullptr);
    ~HelpPane() override;

    HelpRows& steps() const { return *steps_; }
    HelpQuestions& questions() const { return *questions_; }
    HelpRows& shortcuts() const { return *shortcuts_; }
    const QString& open() const { return open_; }

    // A question's header: it opens, or closes when it was the open one.
    Q_INVOKABLE void toggle(const QString& id);
    Q_INVOKABLE void runAction(const QString& id);
    // "重新查看入门引导 ›": the hints can show again and the main window lays the guide over itself.
    Q_INVOKABLE void reopenGuide();

signals:
    void openChanged();

private:
    QObject* stepsObject() const;
    QObject* questionsObject() const;
    QObject* shortcutsObject() const;
    Settings& settings() const;
    void followHotKeys();

    AppModel& model_;
    HelpServices services_;
    HelpRows* steps_;
    HelpQuestions* questions_;
    HelpRows* shortcuts_;
    QString open_;
};
