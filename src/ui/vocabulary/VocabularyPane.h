#pragma once

#include "app/model/AppModel.h"
#include "ui/vocabulary/PasteWords.h"
#include "ui/vocabulary/VocabularyRows.h"
#include "ui/vocabulary/WordEditor.h"
#include "vocabulary/VocabularyBook.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <optional>

// The vocabulary page's state and rules: search, filter, sort and selection
// over the model's list, the add, edit and paste sheets, the delete question,
// the suggestions and issues with their fixes, the one-line notice, and the
// word-list imports and exports. It keeps no data beyond view state: every
// change goes through the model's vocabulary operations. The view runs the
// open and save panels and calls one operation here per action.
class VocabularyPane : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool typelessAvailable READ typelessAvailable NOTIFY typelessAvailableChanged)
    Q_PROPERTY(QString importMessage READ importMessage CONSTANT)
    Q_PROPERTY(QStringList importExtensions READ importExtensions CONSTANT)

    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(int show READ showIndex WRITE setShowIndex NOTIFY changed)
    Q_PROPERTY(int sort READ sortIndex WRITE setSortIndex NOTIFY changed)
    Q_PROPERTY(QStringList showLabels READ showLabels CONSTANT)
    Q_PROPERTY(QStringList sortLabels READ sortLabels CONSTANT)
    Q_PROPERTY(VocabularyRows* rows READ rows CONSTANT)
    Q_PROPERTY(QString termCountText READ termCountText NOTIFY changed)
    Q_PROPERTY(bool nearLimit READ nearLimit NOTIFY changed)
    Q_PROPERTY(QString ruleCountText READ ruleCountText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)

    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(bool cleanUpShown READ cleanUpShown NOTIFY changed)
    Q_PROPERTY(QString cleanUpText READ cleanUpText NOTIFY changed)
    Q_PROPERTY(QString deleteSelectedText READ deleteSelectedText NOTIFY changed)
    Q_PROPERTY(bool confirmDelete READ confirmDelete NOTIFY changed)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY changed)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY changed)

    Q_PROPERTY(WordEditor* editor READ editor NOTIFY sheetChanged)
    Q_PROPERTY(PasteWords* paste READ paste NOTIFY sheetChanged)

    Q_PROPERTY(bool suggestionsOpen READ suggestionsOpen WRITE setSuggestionsOpen NOTIFY changed)
    Q_PROPERTY(QStringList suggestionTerms READ suggestionTerms NOTIFY changed)
    Q_PROPERTY(QStringList pickedTerms READ pickedTerms NOTIFY changed)
    Q_PROPERTY(QString suggestionsTitle READ suggestionsTitle NOTIFY changed)
    Q_PROPERTY(QString addPickedText READ addPickedText NOTIFY changed)
    Q_PROPERTY(QString pickAllText READ pickAllText NOTIFY changed)
    Q_PROPERTY(QVariantList issueRows READ issueRows NOTIFY changed)
    Q_PROPERTY(QString issuesTitle READ issuesTitle NOTIFY changed)

public:
    explicit VocabularyPane(AppModel& model, QObject* parent = nullptr);
    ~VocabularyPane() override;

    // Header: notice, imports and exports.
    QString notice() const { return notice_.value_or(QString()); }
    bool hasNotice() const { return notice_.has_value(); }
    // Asked each time the page is shown: the outside app's cache may have appeared.
    bool typelessAvailable() const;
    QString importMessage() const;
    QStringList importExtensions() const;
    Q_INVOKABLE QString exportName(bool csv) const;  // "Orlatch 词库.csv" / ".txt"
    Q_INVOKABLE QUrl exportSuggestion(bool csv) const;  // that name in the documents folder

    QString fullNotice() const;
    void reportAdded(int count);

    Q_INVOKABLE void importFile(const QString& path);
    Q_INVOKABLE void importTypeless();
    Q_INVOKABLE void importTypeless(const QString& folder);
    Q_INVOKABLE void exportList(const QString& path, bool csv);
    // The panels' answers: local files only.
    Q_INVOKABLE void importFileAt(const QUrl& url);
    Q_INVOKABLE void exportListAt(const QUrl& url, bool csv);
    // A cancelled panel changes nothing; the view calls nothing then.

    // The list.
    QString query() const { return query_; }
    void setQuery(const QString& query);
    VocabularyBook::Show show() const { return show_; }
    void setShow(VocabularyBook::Show show);
    int showIndex() const { return int(show_); }
    void setShowIndex(int index);
    VocabularyBook::Sort sort() const { return sort_; }
    void setSort(VocabularyBook::Sort sort);
    int sortIndex() const { return int(sort_); }
    void setSortIndex(int index);
    QStringList showLabels() const;
    QStringList sortLabels() const;
    std::vector<VocabularyItem> visibleItems() const;
    VocabularyRows* rows() { return &rows_; }
    QString termCountText() const;
    bool nearLimit() const;  // the term count is shown in the brand colour from 480 on
    QString ruleCountText() const;
    QString emptyText() const;  // empty while some row is shown

    // Selection and deletion.
    const QSet<QString>& selected() const { return selected_; }
    int selectedCount() const { return int(selected_.size()); }
    Q_INVOKABLE void toggle(const QString& id);
    Q_INVOKABLE void selectAllVisible();
    Q_INVOKABLE void clearSelection();
    bool cleanUpShown() const;
    QString cleanUpText() const;
    QString deleteSelectedText() const;
    Q_INVOKABLE void requestDelete();             // the toolbar's button: the whole selection
    Q_INVOKABLE void remove(const QString& id);  // a row's command: that row alone
    bool confirmDelete() const { return confirmDelete_; }
    QString deleteTitle() const;
    QString deleteMessage() const;
    Q_INVOKABLE void confirmDeletion();
    Q_INVOKABLE void cancelDeletion();

    // Sheets: one open at a time, closed by their own save, add or cancel.
    WordEditor* editor() const { return editor_; }
    PasteWords* paste() const { return paste_; }
    Q_INVOKABLE void openAdd();
    Q_INVOKABLE void openEdit(const QString& id);
    Q_INVOKABLE void openPaste();
    Q_INVOKABLE void copyTerm(const QString& id);

    // Suggestions.
    bool suggestionsOpen() const { return suggestionsOpen_; }
    void setSuggestionsOpen(bool open);
    Q_INVOKABLE void toggleSuggestions() { setSuggestionsOpen(!suggestionsOpen_); }
    const std::vector<VocabularyBook::Suggestion>& suggestions() const { return suggestions_; }
    const QSet<QString>& heardRight() const { return heardRight_; }
    QStringList suggestionTerms() const;
    QStringList pickedTerms() const;
    QString suggestionsTitle() const;
    QString addPickedText() const;
    QString pickAllText() const;
    Q_INVOKABLE QString suggestionHelp(const QString& term) const;
    Q_INVOKABLE void togglePick(const QString& term);
    Q_INVOKABLE void addPicked();
    Q_INVOKABLE void ignorePicked();
    Q_INVOKABLE void togglePickAll();

    // Issues.
    const std::vector<VocabularyBook::Issue>& issues() const { return issues_; }
    QString issueText(const VocabularyBook::Issue& issue) const;
    QVariantList issueRows() const;  // {text, actions: [label]} per issue
    QString issuesTitle() const;
    Q_INVOKABLE void resolveIssue(int index, int action);
    void removeWrong(const QString& spelling, const QString& term);
    void keepOnly(const QString& term, const QStringList& group);

    // Resolves when the insights run of the list as it is now has been taken in.
    bool insightsPending() const { return insightsRunning_; }

signals:
    void changed();
    void noticeChanged();
    void typelessAvailableChanged();
    void sheetChanged();

private:
    struct IssueKey {
        QStringList terms;
        std::vector<ReplacementRule> rules;
        bool operator==(const IssueKey&) const = default;
    };

    void setNotice(const QString& text);
    void clearNotice();
    void modelChanged();
    void rebuildRows();
    void refreshIssues();
    void startInsights();
    QCoro::Task<> runInsights(quint64 generation);
    void openEditor(WordEditor* editor);
    void closeSheet();
    // Empty when taken, else the reason the list refuses the term or a spelling.
    QString saveNew(const QString& term, const QStringList& wrongs);
    static QString refusal(const QString& term, const QStringList& wrongs);
    std::optional<VocabularyItem> item(const QString& id) const;

    AppModel& model_;
    std::optional<QString> notice_;
    QString query_;
    VocabularyBook::Show show_ = VocabularyBook::Show::all;
    VocabularyBook::Sort sort_ = VocabularyBook::Sort::recent;
    QSet<QString> selected_;
    bool confirmDelete_ = false;
    QPointer<WordEditor> editor_;
    QPointer<PasteWords> paste_;
    bool suggestionsOpen_ = false;
    QSet<QString> picked_;
    std::vector<VocabularyBook::Suggestion> suggestions_;
    QSet<QString> heardRight_;
    std::vector<VocabularyBook::Issue> issues_;
    std::optional<IssueKey> issueKey_;
    std::optional<QStringList> insightsKey_;
    quint64 insightsGeneration_ = 0;
    bool insightsRunning_ = false;
    VocabularyRows rows_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
