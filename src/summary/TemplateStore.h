#pragma once

#include "summary/SummaryTemplate.h"

#include <QString>

#include <vector>

// templates.json at the library root: the user's own templates only, as a
// pretty-printed JSON array. Built-ins are never written to it.
namespace TemplateStore {

QString fileURL();  // under the library root as it is now
// Every failure (missing, unreadable, one malformed element) gives an empty list.
std::vector<SummaryTemplate> load(const QString& url);
// Creates the folder and replaces the file atomically; throws FileError, the file
// then as it was. A file there that does not read as templates is first kept
// beside it as "templates-unreadable.json" (then "-2", "-3", …), so the list
// written over it loses nothing that was in it.
void save(const std::vector<SummaryTemplate>& templates, const QString& url);
// The edited template with its name and instruction trimmed, replacing the one of
// its id in place or appended with a fresh "custom-" id; the list unchanged when
// either trimmed text is empty.
std::vector<SummaryTemplate> upsert(const SummaryTemplate& edited, const std::vector<SummaryTemplate>& list);
std::vector<SummaryTemplate> remove(const QString& id, const std::vector<SummaryTemplate>& list);

}  // namespace TemplateStore
