#pragma once

#include "summary/SummaryTemplate.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class SettingsPane;
class TemplateEditor;

// The user's own templates as rows, in file order; changed in place.
class TemplateList : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole };
    using QAbstractListModel::QAbstractListModel;

    void update(const std::vector<SummaryTemplate>& templates);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<SummaryTemplate> rows_;
};

// The templates page: the user's summary templates from templates.json, new ones
// (blank, or a copy of a built-in), editing and deleting. Every save and delete
// writes the whole list; one that cannot be written says so, and a template being
// edited stays open with what was typed.
class TemplatesSection : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* templates READ templatesObject CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QStringList copyItems READ copyItems CONSTANT)
    Q_PROPERTY(QObject* editor READ editorObject NOTIFY editorChanged)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // The question before a template goes.
    Q_PROPERTY(bool confirmRemove READ confirmRemove NOTIFY changed)
    Q_PROPERTY(QString removeTitle READ removeTitle NOTIFY changed)
    Q_PROPERTY(QString removeMessage READ removeMessage CONSTANT)

public:
    explicit TemplatesSection(SettingsPane& pane);
    ~TemplatesSection() override;

    const std::vector<SummaryTemplate>& list() const { return templates_; }
    bool loaded() const { return loaded_; }
    bool isEmpty() const { return templates_.empty(); }
    QStringList copyItems() const;  // "复制「<name>」来改" for each built-in
    TemplateEditor* editor() const { return editor_; }
    const QString& error() const { return error_; }
    bool isBusy() const { return busy_; }
    bool confirmRemove() const { return removing_.has_value(); }
    QString removeTitle() const;
    QString removeMessage() const;

    Q_INVOKABLE void newBlank();
    Q_INVOKABLE void copyBuiltIn(int index);
    Q_INVOKABLE void edit(const QString& id);
    // "删除": asks first; yes removes the template from the file.
    Q_INVOKABLE void askRemove(const QString& id);
    Q_INVOKABLE void answerRemove(bool remove);
    void remove(const QString& id);
    Q_INVOKABLE void dismissError();

signals:
    void changed();
    void editorChanged();

private:
    QObject* templatesObject() { return &list_; }
    QObject* editorObject() const;
    void open(const SummaryTemplate& draft);
    QCoro::Task<> load();
    // Writes the list; the error text, empty when it is written.
    QCoro::Task<QString> write(std::vector<SummaryTemplate> next);
    QCoro::Task<> saveEdited(SummaryTemplate edited);
    QCoro::Task<> runRemove(QString id);
    void publish(std::vector<SummaryTemplate> next);

    QString file_;
    std::vector<SummaryTemplate> templates_;
    TemplateList list_;
    QPointer<TemplateEditor> editor_;
    QString error_;
    std::optional<SummaryTemplate> removing_;
    bool loaded_ = false;
    bool busy_ = false;
};

// The sheet in which one template is written: a working copy saved on request.
class TemplateEditor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString instruction READ instruction WRITE setInstruction NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // Escape with changes asks before they go.
    Q_PROPERTY(bool asking READ asking NOTIFY changed)

public:
    TemplateEditor(const SummaryTemplate& draft, std::function<void(const SummaryTemplate&)> onSave,
                   QObject* parent);

    const SummaryTemplate& draft() const { return draft_; }
    QString title() const;
    const QString& name() const { return draft_.name; }
    const QString& instruction() const { return draft_.instruction; }
    bool canSave() const;
    bool saving() const { return saving_; }
    const QString& error() const { return error_; }
    bool dirty() const { return draft_ != original_; }
    bool asking() const { return asking_; }

    void setName(const QString& name);
    void setInstruction(const QString& instruction);
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();
    // Escape: closes at once when nothing changed, else asks first.
    Q_INVOKABLE void requestClose();
    Q_INVOKABLE void answerClose(bool discard);
    void saveFailed(const QString& error);  // the sheet stays, with the user's text

signals:
    void changed();
    void closed();

private:
    SummaryTemplate draft_;
    SummaryTemplate original_;
    std::function<void(const SummaryTemplate&)> onSave_;
    bool saving_ = false;
    bool asking_ = false;
    QString error_;
};
