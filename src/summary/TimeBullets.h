#pragma once

#include <QString>

// A summary section in which at least three bullets open with one and the same
// bracketed time points nowhere: those times are taken off.
namespace TimeBullets {

QString stripUniform(const QString& text);

}  // namespace TimeBullets
