#pragma once

#include <QVariantList>

// The entries of every speed menu: {value, label, checked} for each offered
// speed, the current one checked (shown with a check mark).
namespace SpeedChoices {

QVariantList entries(double rate);

}  // namespace SpeedChoices
