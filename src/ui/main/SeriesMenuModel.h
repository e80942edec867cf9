#pragma once

#include "library/SessionMeta.h"

#include <QString>
#include <QVariantList>

#include <functional>

class AppModel;
class Alert;

// The one way a recording joins, changes or leaves a series: the menu's label
// and items, and the prompt that names a new series or renames one.
namespace SeriesMenuModel {

// "系列：<series>", or "加入系列" for a recording in no series.
QString label(const SessionMeta& meta);
// One item a series, newest latest recording first, the recording's own one "✓ <name>".
struct Item {
    QString title;
    QString name;
};
std::vector<Item> items(const AppModel& model, const SessionMeta& meta);
bool canRemove(const SessionMeta& meta);

// Asks for a series name; `onDone` gets the name trimmed, and only when something is left.
void askName(Alert& alert, const QString& title, const QString& initial, std::function<void(QString)> onDone);
// "新建系列…": files the recording under the name typed.
void newSeries(AppModel& model, Alert& alert, const QString& id);

}  // namespace SeriesMenuModel
