#pragma once

// Finding the one JSON value in a model's reply, which often comes with a sentence
// before it, code fences around it or a comma before a closing bracket.

#include <QJsonValue>
#include <QString>

#include <optional>

namespace ReportJSON {

// The object or list found in the reply (an object or array value), or nothing.
std::optional<QJsonValue> value(const QString& reply);

}  // namespace ReportJSON

// Highlight marks: "==" on both sides of a passage the page shows marked.
namespace Highlight {

// The text with every "==" removed, left to right without overlap ("===" leaves "=").
QString plain(const QString& text);

}  // namespace Highlight
