#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

Q_MOC_INCLUDE("base/RowListModel.h")

class RowListModel;
class SessionPane;

// The control row at the top of the summary tab: for this one recording, the
// template, the model and the language the next summary is written with, and the
// button that writes it (generate, regenerate, retry); with the two small notes on
// the summary shown (which model wrote it, and that the transcript was redone since).
class SummaryControls : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool staleShown READ staleShown NOTIFY changed)
    // "由 <model> 生成", or empty when it does not show.
    Q_PROPERTY(QString modelCaption READ modelCaption NOTIFY changed)
    Q_PROPERTY(RowListModel* templates READ templates CONSTANT)
    Q_PROPERTY(QString templateID READ templateID WRITE chooseTemplate NOTIFY templateChanged)
    Q_PROPERTY(QString templateName READ templateName NOTIFY templateChanged)
    Q_PROPERTY(RowListModel* profiles READ profiles CONSTANT)
    // The profile the menu shows: the one picked here, else the active one; empty for none.
    Q_PROPERTY(QString profile READ profile WRITE chooseProfile NOTIFY profileChanged)
    Q_PROPERTY(QString profileName READ profileName NOTIFY profileChanged)
    Q_PROPERTY(RowListModel* languages READ languages CONSTANT)
    // The recording's language choice as stored ("" follows the settings).
    Q_PROPERTY(QString language READ language WRITE chooseLanguage NOTIFY changed)
    Q_PROPERTY(QString languageName READ languageName NOTIFY changed)
    Q_PROPERTY(QString languageTip READ languageTip NOTIFY changed)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
    // "primary" or "secondary".
    Q_PROPERTY(QString buttonKind READ buttonKind NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // Not busy and the recording has text to summarise.
    Q_PROPERTY(bool canGenerate READ canGenerate NOTIFY changed)

public:
    explicit SummaryControls(SessionPane& page);

    bool staleShown() const;
    QString modelCaption() const;
    RowListModel* templates() const { return templates_; }
    QString templateID() const { return templateID_; }
    QString templateName() const;
    void chooseTemplate(const QString& id);
    RowListModel* profiles() const { return profiles_; }
    QString profile() const;
    QString profileName() const;
    void chooseProfile(const QString& id);
    RowListModel* languages() const { return languages_; }
    QString language() const;
    QString languageName() const;
    // Stored in the recording's meta.json at once; "" (or an unknown text) clears it.
    void chooseLanguage(const QString& raw);
    QString languageTip() const;
    QString buttonTitle() const;
    QString buttonKind() const;
    bool busy() const { return busy_; }
    bool canGenerate() const { return !busy_ && hasText_; }

    // Each time the row comes on screen: the recording's template (else its kind's
    // default) is chosen again, and a model picked earlier is forgotten.
    Q_INVOKABLE void appeared();
    // The summary job with the chosen template and the model picked here (none when none was).
    Q_INVOKABLE void generate();

    void refresh();

signals:
    void changed();
    void templateChanged();
    void profileChanged();

private:
    void fillTemplates();
    void fillProfiles();

    SessionPane& page_;
    RowListModel* templates_;
    RowListModel* profiles_;
    RowListModel* languages_;
    QString templateID_;
    std::optional<QUuid> profileID_;
    bool busy_ = false;
    bool hasSummary_ = false;
    bool hasText_ = false;
    bool failed_ = false;
    QStringList shown_;  // what the row showed after the last render
};
