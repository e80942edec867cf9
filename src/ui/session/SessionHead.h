#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

Q_MOC_INCLUDE("base/RowListModel.h")

class RowListModel;
class SessionPane;

// The head of a recording's page: the series chip, the title the user edits in
// place, and the meta line (when, how long, what kind, how many slides and marks).
class SessionHead : public QObject {
    Q_OBJECT
    // The series' name, or undefined for a recording in no series.
    Q_PROPERTY(QVariant series READ series NOTIFY seriesChanged)
    // The title field's text: the stored title while the field is not being edited.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(bool editingTitle READ editingTitle WRITE setEditingTitle NOTIFY editingTitleChanged)
    // Why the last title typed was not stored; empty otherwise.
    Q_PROPERTY(QString titleError READ titleError NOTIFY titleErrorChanged)
    Q_PROPERTY(RowListModel* metaLine READ metaLine CONSTANT)

public:
    explicit SessionHead(SessionPane& page);

    QVariant series() const;
    QString title() const { return title_; }
    void setTitle(const QString& title);
    bool editingTitle() const { return editingTitle_; }
    void setEditingTitle(bool editing);
    QString titleError() const { return titleError_; }
    RowListModel* metaLine() const { return metaLine_; }

    // Return in the title field: the title trimmed is stored unless it is empty or
    // unchanged. False when the write was refused (the text stays and the reason shows).
    Q_INVOKABLE bool submitTitle();

    Q_INVOKABLE QVariantMap seriesMenu() const;
    Q_INVOKABLE void chooseSeries(const QString& name);
    Q_INVOKABLE void newSeries();
    Q_INVOKABLE void removeFromSeries();

    // The date of the meta line in the interface's locale: "Mar 5 Wed 10:00 AM", "3月5日 周三 10:00".
    static QString dateText(const QDateTime& date, bool english);

    // Read again from the page's recording and the model.
    void refresh();
    // The stored title changed (or the page came on screen): the field follows it
    // unless it is being edited, and an earlier refusal is forgotten.
    void followTitle();

signals:
    void seriesChanged();
    void titleChanged();
    void editingTitleChanged();
    void titleErrorChanged();

private:
    void setTitleError(const QString& text);

    SessionPane& page_;
    QString title_;
    bool editingTitle_ = false;
    QString titleError_;
    QVariant series_;
    RowListModel* metaLine_;
};
