#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class AppModel;

// The sheet that corrects a misheard word across one recording: every writing typed
// in the find field (several separated by "、", commas, semicolons or line breaks)
// becomes the correct writing in the proofread transcript, the summary, the title
// and a report made from that summary, while the recognised text stays. Optionally
// the correction is kept for every later recording (a rule and a vocabulary term),
// or only the correct writing joins the vocabulary.
//
// When the model refuses the replacement (a job writes the recording, it is being
// recorded), the sheet stays open and says why, and no rule is added.
class ReplaceSheet : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString find READ find WRITE setFind NOTIFY changed)
    Q_PROPERTY(QString replacement READ replacement WRITE setReplacement NOTIFY changed)
    Q_PROPERTY(bool remember READ remember WRITE setRemember NOTIFY changed)
    Q_PROPERTY(bool addToVocabulary READ addToVocabulary WRITE setAddToVocabulary NOTIFY changed)
    Q_PROPERTY(QString rememberText READ rememberText NOTIFY changed)
    Q_PROPERTY(QString vocabularyText READ vocabularyText NOTIFY changed)
    Q_PROPERTY(QString warning READ warning NOTIFY changed)
    Q_PROPERTY(QString result READ result NOTIFY changed)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(bool canReplace READ canReplace NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    using WordCheck = bool (*)(const QString&);

    ReplaceSheet(AppModel& model, QString id, QObject* parent = nullptr);

    bool isOpen() const { return open_; }
    // Opens the sheet on a recording page's seed: the find field starts with it when empty.
    void present(const QString& seed);
    QString find() const { return find_; }
    void setFind(const QString& find);
    QString replacement() const { return replacement_; }
    void setReplacement(const QString& replacement);
    bool remember() const { return remember_; }
    void setRemember(bool on);
    bool addToVocabulary() const { return addToVocabulary_; }
    void setAddToVocabulary(bool on);

    QString rememberText() const;
    QString vocabularyText() const;
    // The misheard writings that are ordinary words, while the rule would be kept.
    QString warning() const;
    QString result() const;
    bool found() const { return count_ > 0; }
    bool canReplace() const;
    QString error() const { return error_; }
    qsizetype matchCount() const { return count_; }

    // "全部替换": the recording changed, then the rule or the vocabulary term; the sheet closes.
    Q_INVOKABLE void replaceAll();
    Q_INVOKABLE void cancel();

    // The dictionary check used by the warning (Hunspell's by default).
    void setWordCheck(WordCheck check) { wordCheck_ = check; }

signals:
    void changed();
    void openChanged();
    // The sheet closed (also after a replacement).
    void closed();

private:
    void recount();
    void dismiss();

    AppModel& model_;
    QString id_;
    bool open_ = false;
    QString find_;
    QString replacement_;
    bool remember_ = true;
    bool addToVocabulary_ = true;
    qsizetype count_ = 0;
    QString error_;
    WordCheck wordCheck_;
};
