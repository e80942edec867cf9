// Paragraphs kept in a recording's folder: the proofread ones of cleaned.json and the
// translated ones of translation.json, each through the store's reader and writer.
#include "Library.h"

using namespace Qt::StringLiterals;
using namespace FuzzLibrary;

// Puts the input in the place of one of two paragraph files and sends it through the store's
// reader and writer. The selector decides which: 0 for the proofread paragraphs, anything else for
// the translation, matching the char each seed is added with. Input that is not JSON is skipped
// before a file is written.
void Fuzz::one(QByteArrayView data)
{
    const int kind = selector(data, 2);
    if (!isJson(data))
        return;
    if (kind == 0) {
        const QString file = put(u"cleaned.json"_s, data);
        roundTrip(
            file, [] { return store().cleaned(id); },
            [](const CleanupState& state) { store().saveCleaned(state, id); });
    } else {
        const QString file = put(u"translation.json"_s, data);
        roundTrip(
            file, [] { return store().translation(id); },
            [](const TranscriptTranslation& translation) { store().saveTranslation(translation, id); });
    }
}

void Fuzz::seeds(Seeds& out)
{
    CleanupState state;
    TranscriptTranslation translation;
    translation.target = u"es"_s;
    double at = 0;
    for (const QString& text : canaries()) {
        state.paragraphs.push_back({at, at + 4.5, text});
        state.terms << text;
        state.names << text;
        translation.paragraphs.push_back({at, text, text});
        at += 5.25;
    }
    state.models << u"gpt-4o"_s;
    // Names the first paragraph pushed above, which runs from 0 to 4.5; change its times and this
    // key must follow.
    state.unchanged << CleanupState::key(0, 4.5);
    store().saveCleaned(state, id);
    out.addFile(char(0), store().cleanedURL(id));
    store().saveTranslation(translation, id);
    out.addFile(char(1), store().file(u"translation.json"_s, id));
}
