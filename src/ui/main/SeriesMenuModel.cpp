/*
 * Builds the texts of a recording's series menu and carries a typed name into the model.
 * newSeries() goes through askName(), which hands on only a normalized name, so a blank entry ends
 * there without a change.
 */
#include "ui/main/SeriesMenuModel.h"

#include "app/model/AppModel.h"
#include "base/ShownNames.h"
#include "library/SeriesGroups.h"
#include "ui/main/Alert.h"

#include <QCoreApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace SeriesMenuModel {

QString label(const SessionMeta& meta)
{
    return meta.series ? QCoreApplication::translate("SeriesMenu", "系列：%1").arg(ShownNames::inLine(*meta.series)) : QCoreApplication::translate("SeriesMenu", "加入系列");
}

std::vector<Item> items(const AppModel& model, const SessionMeta& meta)
{
    std::vector<Item> out;
    // Act on the item's name, not its title, which is made for display and may carry the check
    // mark. A recording in no series matches no group, as an empty optional never equals a string.
    for (const SeriesGroups::Group& group : SeriesGroups::groups(model.sessions()))
        out.push_back({meta.series == group.name ? u"✓ "_s + ShownNames::inLine(group.name) : ShownNames::alone(group.name), group.name});
    return out;
}

bool canRemove(const SessionMeta& meta) { return meta.series.has_value(); }

void askName(Alert& alert, const QString& title, const QString& initial, std::function<void(QString)> onDone)
{
    alert.prompt(title,
                 QCoreApplication::translate("SeriesMenu", "比如一门课的名字、一个系列分享或每周例会。同一个系列的录音会放在一起，可以写整个系列的总结、跨场次提问。"),
                 initial, QCoreApplication::translate("SeriesMenu", "系列名称"), {QCoreApplication::translate("SeriesMenu", "好"), QCoreApplication::translate("SeriesMenu", "取消")}, [onDone = std::move(onDone)](const QString& text) {
                     if (const auto name = SeriesGroups::normalizedName(text))
                         onDone(*name);
                 });
}

void newSeries(AppModel& model, Alert& alert, const QString& id)
{
    // The answer may come after the model is gone, hence the weak pointer.
    QPointer<AppModel> guard(&model);
    askName(alert, QCoreApplication::translate("SeriesMenu", "新建系列"), {}, [guard, id](const QString& name) {
        if (guard)
            guard->setSeries(name, id);
    });
}

}  // namespace SeriesMenuModel
