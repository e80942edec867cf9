#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class SessionPane;

// The cards and notices of a recording's page about the state of its files: the
// question whether to keep a very short recording, a speech language that seems
// wrong, a recording not transcribed yet, long stretches without text, and
// paragraphs proofreading left out. Each shows exactly while its case holds.
class PageNotices : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool keepShown READ keepShown NOTIFY changed)
    Q_PROPERTY(QString keepText READ keepText NOTIFY changed)
    // The speech locale the words seem to be in, or empty.
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString hintText READ hintText NOTIFY changed)
    Q_PROPERTY(QString hintButton READ hintButton NOTIFY changed)
    Q_PROPERTY(bool notTranscribed READ notTranscribed NOTIFY changed)
    Q_PROPERTY(QString notTranscribedText READ notTranscribedText NOTIFY changed)
    // The recording's language has no speech model here: "转成文字" would fail again, and the
    // page offers a language that has one instead (empty when none does).
    Q_PROPERTY(bool withoutModel READ withoutModel NOTIFY changed)
    Q_PROPERTY(QString otherLanguage READ otherLanguage NOTIFY changed)
    Q_PROPERTY(QString otherLanguageButton READ otherLanguageButton NOTIFY changed)
    // The stretches without text, as a message; empty when there are none.
    Q_PROPERTY(QString gapText READ gapText NOTIFY changed)
    Q_PROPERTY(bool canRetranscribe READ canRetranscribe NOTIFY changed)
    // The stretches proofreading left out, as a message (transcript tab only); empty for none.
    Q_PROPERTY(QString unproofreadText READ unproofreadText NOTIFY changed)
    // The picture plays but the sound file could not be read: what the page says of it; else empty.
    Q_PROPERTY(QString soundText READ soundText NOTIFY changed)

public:
    static constexpr double gapMinimum = 1200;

    explicit PageNotices(SessionPane& page);

    bool keepShown() const { return keepShown_; }
    QString keepText() const { return keepText_; }
    QString hint() const { return hint_; }
    QString hintText() const { return hintText_; }
    QString hintButton() const { return hintButton_; }
    bool notTranscribed() const { return notTranscribed_; }
    QString notTranscribedText() const { return notTranscribedText_; }
    bool withoutModel() const { return notTranscribed_ && models_ && !models_->contains(recordingLocale()); }
    QString otherLanguage() const;
    QString otherLanguageButton() const;
    QString gapText() const { return gapText_; }
    bool canRetranscribe() const { return canRetranscribe_; }
    QString unproofreadText() const { return unproofreadText_; }
    QString soundText() const { return soundText_; }

    Q_INVOKABLE void keep();
    Q_INVOKABLE void discard();
    Q_INVOKABLE void dismissHint();
    Q_INVOKABLE void retranscribeInHint();
    Q_INVOKABLE void transcribe();
    Q_INVOKABLE void retranscribe();
    Q_INVOKABLE void proofreadAgain();
    Q_INVOKABLE void retranscribeInOther();

    // The speech languages with a model on this machine: it reads the model files, so it is
    // asked off the GUI thread, once a recording waits for its text and when the app comes back.
    std::function<QStringList()> speechLanguagesWithModel;
    void checkSpeechModels();

    // "00:00–20:00、40:00–1:05:00": each stretch's clock texts joined by an en dash.
    static QString rangesText(const std::vector<std::pair<double, double>>& ranges);

    void refresh();

signals:
    void changed();

private:
    SessionPane& page_;
    bool keepShown_ = false;
    QString keepText_;
    QString hint_;
    QString hintText_;
    QString hintButton_;
    bool notTranscribed_ = false;
    QString notTranscribedText_;
    QString gapText_;
    bool canRetranscribe_ = false;
    QString unproofreadText_;
    std::optional<QStringList> models_;  // as last found; none before the first answer
    int modelChecks_ = 0;
    QString recordingLocale() const;
    QString soundText_;
};
