#pragma once

#include "vocabulary/VocabularyBook.h"

#include <QString>

// The help text of a suggested term's chip: in which recordings it was heard.
// Empty when the term is not among the suggestions.
QString appearanceText(const QString& term, const std::vector<VocabularyBook::Suggestion>& suggestions);
