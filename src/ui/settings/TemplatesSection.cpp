/*
 * Loads, edits and deletes the user's summary templates, with the file work done in the
 * background. The constructor starts load(); afterwards a change is built as a complete new list,
 * written, and only then passed to publish(), so a failed write leaves the shown list as it was.
 * The editor holds its own draft and reports back through a callback and its closed() signal,
 * while the section answers with saveFailed() or by closing it. Each coroutine checks after its
 * wait that the section still exists.
 */
#include "ui/settings/TemplatesSection.h"

#include "base/Background.h"
#include "base/FileError.h"
#include "base/ShownNames.h"
#include "core/AppLog.h"
#include "core/L10n.h"
#include "summary/TemplateStore.h"
#include "ui/settings/SettingsPane.h"

using namespace Qt::StringLiterals;

void TemplateList::update(const std::vector<SummaryTemplate>& templates)
{
    // Templates keep their places: a save changes one row or adds the last, a delete removes one.
    size_t i = 0;
    // Walks both lists in step; each pass either moves i on or removes a row, so it ends. From A,
    // B, C to A, C: A matches, B is gone and is removed, and C then lines up at the same i.
    while (i < rows_.size() && i < templates.size()) {
        if (rows_[i].id == templates[i].id) {
            if (!(rows_[i] == templates[i])) {
                rows_[i] = templates[i];
                emit dataChanged(index(int(i)), index(int(i)));
            }
            ++i;
            continue;
        }
        const bool gone = std::none_of(templates.begin(), templates.end(),
                                       [&](const SummaryTemplate& t) { return t.id == rows_[i].id; });
        // i stays put, because the following row has just moved into this place.
        if (gone) {
            beginRemoveRows({}, int(i), int(i));
            rows_.erase(rows_.begin() + qsizetype(i));
            endRemoveRows();
        } else {
            // The row here still exists further on in the new list, so the template at i must be
            // new before it.
            beginInsertRows({}, int(i), int(i));
            rows_.insert(rows_.begin() + qsizetype(i), templates[i]);
            endInsertRows();
            ++i;
        }
    }
    // The common part now agrees, and only a tail can differ. With 5 rows and 3 templates, rows 3
    // to 4 go; the range given to Qt includes its last row.
    if (rows_.size() > templates.size()) {
        beginRemoveRows({}, int(templates.size()), int(rows_.size()) - 1);
        rows_.resize(templates.size());
        endRemoveRows();
    } else if (templates.size() > rows_.size()) {
        beginInsertRows({}, int(rows_.size()), int(templates.size()) - 1);
        rows_.insert(rows_.end(), templates.begin() + qsizetype(rows_.size()), templates.end());
        endInsertRows();
    }
}

// A flat list: a valid parent is a row, and rows have no children.
int TemplateList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant TemplateList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const SummaryTemplate& t = rows_[size_t(index.row())];
    switch (role) {
    case IdRole: return t.id;
    case NameRole: return t.name;
    }
    return {};
}

QHash<int, QByteArray> TemplateList::roleNames() const { return {{IdRole, "templateId"}, {NameRole, "name"}}; }

// load() returns at its first wait, so the page exists with loaded_ still false until the file has
// been read.
TemplatesSection::TemplatesSection(SettingsPane& pane) : QObject(&pane), file_(TemplateStore::fileURL()) { load(); }

TemplatesSection::~TemplatesSection() = default;

QObject* TemplatesSection::editorObject() const { return editor_.data(); }

QStringList TemplatesSection::copyItems() const
{
    QStringList items;
    for (const SummaryTemplate& t : SummaryTemplate::builtIns())
        items.append(tr("复制「%1」来改").arg(t.displayName()));
    return items;
}

QCoro::Task<> TemplatesSection::load()
{
    const QPointer<TemplatesSection> self(this);
    // The worker gets its own copy of the path, as the section may be deleted while it runs.
    auto reading = inBackground([file = file_] { return TemplateStore::load(file); });
    std::vector<SummaryTemplate> read = co_await std::move(reading);
    if (!self)
        co_return;
    // Set before publish(), whose changed() then announces the loaded state and the list together.
    loaded_ = true;
    publish(std::move(read));
}

void TemplatesSection::publish(std::vector<SummaryTemplate> next)
{
    templates_ = std::move(next);
    list_.update(templates_);
    emit changed();
}

void TemplatesSection::open(const SummaryTemplate& draft)
{
    // One editor at a time, and none before loading: a save made then would build on an empty list
    // and overwrite the templates in the file.
    if (editor_ || !loaded_)
        return;
    editor_ = new TemplateEditor(draft, [this](const SummaryTemplate& t) { saveEdited(t); }, this);
    connect(editor_, &TemplateEditor::closed, this, [this] {
        // closed() may arrive again before the deferred deletion; the first one has already
        // emptied editor_. Deletion is deferred because this runs inside the editor's own signal.
        if (!editor_)
            return;
        editor_->deleteLater();
        editor_ = nullptr;
        emit editorChanged();
    });
    emit editorChanged();
}

void TemplatesSection::newBlank() { open({}); }

void TemplatesSection::copyBuiltIn(int index)
{
    const auto& builtIns = SummaryTemplate::builtIns();
    if (index < 0 || size_t(index) >= builtIns.size())
        return;
    const SummaryTemplate& source = builtIns[size_t(index)];
    // The empty id makes the editor treat the copy as a new template.
    open({QString(), tr("%1（我的）").arg(source.displayName()), source.instructionFor(L10n::isEnglish())});
}

void TemplatesSection::edit(const QString& id)
{
    for (const SummaryTemplate& t : templates_)
        if (t.id == id)
            return open(t);
}

QCoro::Task<QString> TemplatesSection::write(std::vector<SummaryTemplate> next)
{
    // Path and list are owned by the worker, so the write can finish even if the section goes. A
    // FileError is logged in full and comes back as text for the user; an empty string means
    // success.
    auto writing = inBackground([file = file_, next = std::move(next)]() -> QString {
        try {
            TemplateStore::save(next, file);
            return {};
        } catch (const FileError& e) {
            AppLog::error(u"templates not saved: "_s + QString::fromStdString(e.what()));
            return e.userText();
        }
    });
    co_return co_await std::move(writing);
}

// The template is taken by value because the editor's draft, passed by reference, may change or
// vanish during the wait.
QCoro::Task<> TemplatesSection::saveEdited(SummaryTemplate edited)
{
    const QPointer<TemplatesSection> self(this);
    std::vector<SummaryTemplate> next = TemplateStore::upsert(edited, templates_);
    busy_ = true;
    // Passes a copy, since next is still needed for publish() once the write has succeeded.
    auto writing = write(next);
    const QString failure = co_await std::move(writing);
    if (!self)
        co_return;
    busy_ = false;
    if (!failure.isEmpty()) {
        // Ends the editor's saving state, so the same draft can be saved again.
        if (editor_)
            editor_->saveFailed(tr("没能保存模板：%1 你写的内容还在，可以再点一次「保存」。").arg(failure));
        co_return;
    }
    publish(std::move(next));
    if (editor_)
        emit editor_->closed();
}

QString TemplatesSection::removeTitle() const
{
    return removing_ ? tr("删除模板「%1」？").arg(ShownNames::inLine(removing_->name)) : QString();
}

QString TemplatesSection::removeMessage() const { return tr("总结页的模板菜单里就没有它了；用它写好的总结不会变。"); }

void TemplatesSection::askRemove(const QString& id)
{
    if (busy_ || removing_)
        return;
    for (const SummaryTemplate& t : templates_)
        if (t.id == id) {
            // A copy, so the question keeps its name whatever happens to the list meanwhile.
            removing_ = t;
            emit changed();
            return;
        }
}

void TemplatesSection::answerRemove(bool yes)
{
    if (!removing_)
        return;
    // Copied out first, because the reset destroys the template the id belongs to.
    const QString id = removing_->id;
    removing_.reset();
    emit changed();
    if (yes)
        remove(id);
}

void TemplatesSection::remove(const QString& id)
{
    if (busy_)
        return;
    runRemove(id);
}

QCoro::Task<> TemplatesSection::runRemove(QString id)
{
    const QPointer<TemplatesSection> self(this);
    std::vector<SummaryTemplate> next = TemplateStore::remove(id, templates_);
    // An id that is not in the list changes nothing, so no write is made.
    if (next == templates_)
        co_return;
    busy_ = true;
    error_.clear();
    auto writing = write(next);
    const QString failure = co_await std::move(writing);
    if (!self)
        co_return;
    busy_ = false;
    if (!failure.isEmpty()) {
        error_ = tr("没能删除模板：%1").arg(failure);
        emit changed();
        co_return;
    }
    publish(std::move(next));
}

void TemplatesSection::dismissError()
{
    if (error_.isEmpty())
        return;
    error_.clear();
    emit changed();
}

TemplateEditor::TemplateEditor(const SummaryTemplate& draft, std::function<void(const SummaryTemplate&)> onSave,
                               QObject* parent)
    : QObject(parent), draft_(draft), original_(draft), onSave_(std::move(onSave))
{
}

QString TemplateEditor::title() const { return draft_.id.isEmpty() ? tr("新建总结模板") : tr("编辑总结模板"); }

bool TemplateEditor::canSave() const
{
    // A name or instruction of spaces alone counts as empty, and a running save blocks a second
    // one.
    return !saving_ && !draft_.name.trimmed().isEmpty() && !draft_.instruction.trimmed().isEmpty();
}

void TemplateEditor::setName(const QString& name)
{
    // Without this check, a text field bound both ways would trigger a signal for each value
    // echoed back.
    if (name == draft_.name)
        return;
    draft_.name = name;
    emit changed();
}

void TemplateEditor::setInstruction(const QString& instruction)
{
    if (instruction == draft_.instruction)
        return;
    draft_.instruction = instruction;
    emit changed();
}

void TemplateEditor::save()
{
    if (!canSave())
        return;
    // Set before the callback, which returns while the write is still running; the outcome comes
    // later as closed() or saveFailed().
    saving_ = true;
    error_.clear();
    emit changed();
    onSave_(draft_);
}

void TemplateEditor::cancel()
{
    // Discards without asking, but not during a save, whose result still has to reach this sheet.
    if (!saving_)
        emit closed();
}

void TemplateEditor::requestClose()
{
    if (saving_ || asking_)
        return;
    if (!dirty()) {
        emit closed();
        return;
    }
    asking_ = true;
    emit changed();
}

void TemplateEditor::answerClose(bool discard)
{
    if (!asking_)
        return;
    asking_ = false;
    emit changed();
    // Answering no only takes the question away; the draft stays as typed.
    if (discard)
        emit closed();
}

void TemplateEditor::saveFailed(const QString& error)
{
    saving_ = false;
    error_ = error;
    emit changed();
}
