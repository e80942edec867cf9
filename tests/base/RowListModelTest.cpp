// The list of plain rows for views: a new list goes in place, telling only of
// the rows that changed, came or went.

#include "base/RowListModel.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QVariantList rowsOf(const QString& letters)
{
    QVariantList rows;
    for (const QChar c : letters)
        rows.append(QVariantMap{{u"kind"_s, QString(c)}});
    return rows;
}

}  // namespace

TEST(RowListModel, ANewListTellsOnlyOfTheRowsThatChangedCameOrWent)
{
    const struct {
        QString before;
        QString after;
        QStringList told;
    } cases[] = {
        {u""_s, u"abc"_s, {u"inserted 0-2"_s}},
        {u"abc"_s, u"abc"_s, {}},
        {u"abc"_s, u"abxc"_s, {u"inserted 2-2"_s}},
        {u"abc"_s, u"axc"_s, {u"changed 1"_s}},
        {u"abcd"_s, u"ad"_s, {u"removed 1-2"_s}},
        {u"abc"_s, u"axyc"_s, {u"changed 1"_s, u"inserted 2-2"_s}},
        {u"abc"_s, u""_s, {u"removed 0-2"_s}},
    };
    for (const auto& c : cases) {
        RowListModel model({"kind"});
        model.set(rowsOf(c.before));
        QStringList told;
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
            told << u"changed %1"_s.arg(from.row()) + (to.row() != from.row() ? u"-%1"_s.arg(to.row()) : QString());
        });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [&](const QModelIndex&, int from, int to) { told << u"inserted %1-%2"_s.arg(from).arg(to); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [&](const QModelIndex&, int from, int to) { told << u"removed %1-%2"_s.arg(from).arg(to); });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { told << u"reset"_s; });
        model.set(rowsOf(c.after));
        EXPECT_EQ(told, c.told) << c.before.toStdString() << " → " << c.after.toStdString();
        EXPECT_EQ(model.rows(), rowsOf(c.after));
        QString kinds;
        for (int i = 0; i < model.rowCount(); ++i)
            kinds += model.data(model.index(i), model.roleNames().key("kind")).toString();
        EXPECT_EQ(kinds, c.after);
        EXPECT_EQ(model.data(model.index(0), model.roleNames().key("row")).toMap(), rowsOf(c.after).value(0).toMap());
    }
}

TEST(RowListModel, ByKeyRowsMoveWithTheirKeyAndTheCountFollows)
{
    const struct {
        QString before;
        QString after;
        QStringList told;
    } cases[] = {
        {u"abc"_s, u"cab"_s, {u"moved 2 to 0"_s}},
        {u"abc"_s, u"xabc"_s, {u"inserted 0-0"_s}},
        {u"abcd"_s, u"bd"_s, {u"removed 2-2"_s, u"removed 0-0"_s}},
        {u"abc"_s, u"abc"_s, {}},
        {u"ab"_s, u""_s, {u"removed 0-1"_s}},
    };
    for (const auto& c : cases) {
        RowListModel model({"kind"}, nullptr, RowListModel::Match::byKey);
        model.set(rowsOf(c.before));
        QStringList told;
        int counts = 0;
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                         [&](const QModelIndex&, int from, int, const QModelIndex&, int to) {
                             told << u"moved %1 to %2"_s.arg(from).arg(to);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [&](const QModelIndex&, int from, int to) { told << u"inserted %1-%2"_s.arg(from).arg(to); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [&](const QModelIndex&, int from, int to) { told << u"removed %1-%2"_s.arg(from).arg(to); });
        QObject::connect(&model, &RowListModel::countChanged, [&] { ++counts; });
        model.set(rowsOf(c.after));
        EXPECT_EQ(told, c.told) << c.before.toStdString() << " → " << c.after.toStdString();
        EXPECT_EQ(model.rows(), rowsOf(c.after));
        EXPECT_EQ(model.count(), c.after.size());
        EXPECT_EQ(counts, c.before.size() == c.after.size() ? 0 : 1);
        EXPECT_EQ(model.value(0, u"kind"_s), c.after.isEmpty() ? QVariant() : QVariant(c.after.left(1)));
    }
}
