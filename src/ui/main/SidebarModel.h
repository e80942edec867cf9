#pragma once

#include "library/SessionMeta.h"
#include "base/RowListModel.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>

class AppModel;
class Alert;
class Settings;

// The sidebar's state: the recordings by day or the search results, the
// series, the card of the recording in progress, the update card and the
// footer rows. The recordings and the series are one list model whose rows
// (plain maps) change in place, so the list keeps its rows and the keyboard's
// place in them; every click is one call here that goes on to the app model.
class SidebarModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY changed)
    Q_PROPERTY(QString askQuestion READ askQuestion NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* rows READ rowModel CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(bool hasSeries READ hasSeries NOTIFY changed)
    Q_PROPERTY(bool seriesOpen READ seriesOpen NOTIFY changed)
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(QString elapsed READ elapsed NOTIFY changed)
    Q_PROPERTY(QString recordingTitle READ recordingTitle NOTIFY changed)
    Q_PROPERTY(bool showsRecordingCard READ showsRecordingCard NOTIFY changed)
    Q_PROPERTY(QString recordingCardLine READ recordingCardLine NOTIFY changed)
    Q_PROPERTY(QString route READ route NOTIFY changed)
    Q_PROPERTY(QString vocabularyCount READ vocabularyCount NOTIFY changed)
    Q_PROPERTY(QVariantMap update READ update NOTIFY changed)
    // The window's keys for a new recording and the search field, as the desktop writes them.
    Q_PROPERTY(QString newRecordingKey READ newRecordingKey CONSTANT)
    Q_PROPERTY(QString searchKey READ searchKey CONSTANT)

public:
    SidebarModel(AppModel& model, Settings& settings, Alert& alert, QObject* parent = nullptr);

    QString query() const { return query_; }
    void setQuery(const QString& query);
    // The query trimmed of spaces and tabs at both ends; line breaks stay.
    QString searchTerm() const;
    bool isSearching() const { return !searchTerm().isEmpty(); }
    // The search term when it has two or more characters as the reader counts them, else empty.
    QString askQuestion() const;

    // The list's rows, top to bottom. In list mode, when there are series, first
    // {kind "seriesHeader", open} and, while open, {kind "series", name, count, selected,
    // color} each; then {kind "label", text} and {kind "session", …} per day group. In
    // search mode: the count label, then the results. A session row holds id, title,
    // metaLine, inPerson, stateMark, failed, status, snippet, summary, selected, series.
    // Last, {kind "empty"} for an empty library.
    QVariantList rows() const { return rows_.rows(); }
    QAbstractListModel* rowModel() { return &rows_; }
    bool isEmpty() const;
    bool hasSeries() const;
    bool seriesOpen() const;
    QVariantList series() const { return series_; }  // {name, count, selected, color}

    bool recording() const;
    QString elapsed() const;
    QString recordingTitle() const;  // "录制中", or "已暂停" while paused
    bool showsRecordingCard() const;
    QString recordingCardLine() const;  // "<clock> · <kind>"
    QString route() const;              // the open page's kind: "record", "askAll", …
    QString vocabularyCount() const;    // empty for an empty vocabulary
    QVariantMap update() const;         // {version, title}, empty when no release is offered
    static QString newRecordingKey();
    static QString searchKey();

    // "MMM d" in the interface language: "3月5日", "Mar 5".
    static QString dayText(const QDateTime& date);
    // " · " joined: date · clock, then the recording's state mark.
    static QString metaLine(const SessionMeta& meta);
    static QString stateMark(const SessionMeta& meta);

    Q_INVOKABLE void openRecord();
    Q_INVOKABLE void openSession(const QString& id);
    Q_INVOKABLE void openResult(const QString& id);  // hands the search term to the recording's find bar
    Q_INVOKABLE void askAI();
    Q_INVOKABLE void openSeries(const QString& name);
    Q_INVOKABLE void openPage(const QString& page);  // "askAll", "vocabulary", "settings", "help"
    Q_INVOKABLE void toggleSeries();
    Q_INVOKABLE void reveal(const QString& id);
    Q_INVOKABLE void requestDelete(const QString& id);
    // The series menu of a recording: {label, items: [{title, name}], canRemove}.
    Q_INVOKABLE QVariantMap seriesMenu(const QString& id) const;
    Q_INVOKABLE void chooseSeries(const QString& id, const QString& name);
    Q_INVOKABLE void newSeries(const QString& id);
    Q_INVOKABLE void removeFromSeries(const QString& id);
    // A row dragged out: its note (the notes folder's text) as a Markdown file, written off
    // the main thread; `dragReady` brings the file's address, or an empty one when it
    // could not be made (nothing is dropped then).
    Q_INVOKABLE void prepareDrag(const QString& id);
    Q_INVOKABLE void dismissUpdate();
    Q_INVOKABLE void openDownloadPage();
    Q_INVOKABLE void openChangelog();

signals:
    void changed();
    // Only when the rows or the series really differ: the recorder's clock ticks without rebuilding the list.
    void rowsChanged();
    void dragReady(const QString& id, const QUrl& file);

private:
    void refresh();
    QVariantList buildRows() const;
    QVariantList buildSeries() const;
    QVariantMap sessionRow(const SessionMeta& meta, const std::optional<QString>& snippet, bool withSummary) const;
    std::optional<SessionMeta> listed(const QString& id) const;
    QCoro::Task<> writeDrag(QString id);

    AppModel& model_;
    Settings& settings_;
    Alert& alert_;
    QString query_;
    RowListModel rows_{{"kind", "id"}};
    QVariantList series_;
};
