#pragma once

#include <QString>

class AppModel;

// Where a link clicked in model output or notes may go: http, https and mailto
// to the desktop; "orlatch:" and "kest-open:" links into the app, and only to
// recordings that are listed. Anything else is never opened. True when taken.
namespace LinkPolicy {

bool open(AppModel& model, const QString& link);

}  // namespace LinkPolicy
