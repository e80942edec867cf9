/*
 * Two flat list models for the help page: one a table of texts whose role names are chosen by its
 * creator, the other a list of questions with an open mark. Both try to report only the rows that
 * changed, so a view can keep its delegates. The open mark is not stored per question but worked
 * out by comparing each id with the one open id.
 */
#include "ui/help/HelpRows.h"

HelpRows::HelpRows(QList<QByteArray> roles, QObject* parent) : QAbstractListModel(parent), roles_(std::move(roles)) {}

int HelpRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant HelpRows::data(const QModelIndex& index, int role) const
{
    // The reverse of roleNames(): with the roles n, title and text, Qt::UserRole + 3 gives column
    // 2, the text. Built-in roles such as Qt::DisplayRole come out negative and get an empty
    // value.
    const int column = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= rows_.size() || column < 0 || column >= rows_[index.row()].size())
        return {};
    return rows_[index.row()][column];
}

QHash<int, QByteArray> HelpRows::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype i = 0; i < roles_.size(); ++i)
        names.insert(Qt::UserRole + 1 + int(i), roles_[i]);
    return names;
}

void HelpRows::update(const QList<QStringList>& rows)
{
    // Rows are compared by position, which works only for equal counts; any other count resets the
    // whole model.
    if (rows.size() != rows_.size()) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i] == rows_[i])
            continue;
        rows_[i] = rows[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

int HelpQuestions::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(questions_.size()); }

QVariant HelpQuestions::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= questions_.size())
        return {};
    const Question& q = questions_[index.row()];
    switch (role) {
    case idRole: return q.id;
    case titleRole: return q.title;
    case answerRole: return q.answer;
    case actionRole: return q.action;
    case openRole: return q.id == open_;
    default: return {};
    }
}

QHash<int, QByteArray> HelpQuestions::roleNames() const
{
    return {{idRole, "questionID"}, {titleRole, "title"}, {answerRole, "answer"}, {actionRole, "action"},
            {openRole, "open"}};
}

void HelpQuestions::setQuestions(QList<Question> questions)
{
    // open_ is kept across the reset, so an id set earlier applies to the new questions too.
    beginResetModel();
    questions_ = std::move(questions);
    endResetModel();
}

void HelpQuestions::setOpen(const QString& id)
{
    if (id == open_)
        return;
    // The old id is needed after the change because two rows differ: the one closing and the one
    // opening. From "setup" to "echo" both are reported, with openRole alone, so the long answers
    // are not read again.
    const QString before = open_;
    open_ = id;
    for (qsizetype i = 0; i < questions_.size(); ++i)
        if (questions_[i].id == before || questions_[i].id == id)
            emit dataChanged(index(int(i)), index(int(i)), {openRole});
}
