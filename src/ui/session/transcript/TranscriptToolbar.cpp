/*
 * Works out what the transcript's head and toolbar show, and carries out what the user picks
 * there. Its answers are computed on each call from the tab's last read files, the page's state
 * and the model's job and error tables; no copy is kept here, so refresh() only has to announce a
 * change. Actions go the other way: view changes and the rename state go to the page, speaker
 * edits and proofreading to the model. The merge suggestion is worked out again when it is
 * accepted or dismissed, so it acts on the speakers as they are then.
 */
#include "ui/session/transcript/TranscriptToolbar.h"

#include "aitools/Speakers.h"
#include "base/ShownNames.h"
#include "core/L10n.h"
#include "ui/session/transcript/ReplaceSheet.h"
#include "ui/session/transcript/TranscriptTab.h"
#include "ui/session/transcript/TranscriptTranslationMenu.h"
#include "platform/translate/Translator.h"

#include <QVariantMap>

#include <cmath>

using namespace Qt::StringLiterals;

// The list of languages is fetched by a callback, so the translator is looked up at each call and
// not fixed here. The services' translator wins when one is set, else the shared one is used.
TranscriptToolbar::TranscriptToolbar(TranscriptTab& tab)
    : QObject(&tab),
      tab_(tab),
      translation_(new TranscriptTranslationMenu(tab, [&model = tab.model()] {
          Translator* translator = model.services().translator;
          return (translator ? *translator : Translator::shared()).supportedLanguages();
      }))
{
    // The menu is created without a parent, so this hands its ownership to the toolbar.
    translation_->setParent(this);
    connect(&tab.page(), &SessionPane::renameChanged, this, &TranscriptToolbar::renameChanged);
}

void TranscriptToolbar::refresh()
{
    emit changed();
    translation_->refresh();
}

// A choice between raw and proofread text exists only once there is a proofread text.
bool TranscriptToolbar::choiceShown() const { return tab_.cleaned().has_value(); }

bool TranscriptToolbar::showRaw() const { return tab_.page().showRaw(); }

void TranscriptToolbar::setShowRaw(bool raw) { tab_.setShowRaw(raw); }

bool TranscriptToolbar::jobShown() const { return tab_.data().job.has_value(); }

QString TranscriptToolbar::jobStatus() const { return tab_.data().job ? tab_.data().job->status : QString(); }

bool TranscriptToolbar::noticeShown() const
{
    // The transcript pointer can be null, so it is tested before its raw paragraphs are looked at.
    return !tab_.data().job && !tab_.cleaned() && tab_.data().transcript && !tab_.data().transcript->raw.empty();
}

// Counts marks by effective kind, in the order of allCases and not of the marks. Kinds without a
// mark are left out, so the size of the result is the number of different kinds in use.
std::vector<std::pair<MarkKind, int>> TranscriptToolbar::kindsPresent(const std::vector<Mark>& marks)
{
    std::vector<std::pair<MarkKind, int>> out;
    for (const MarkKind kind : MarkKinds::allCases) {
        const int n = int(std::count_if(marks.begin(), marks.end(),
                                        [kind](const Mark& m) { return m.effectiveKind() == kind; }));
        if (n > 0)
            out.emplace_back(kind, n);
    }
    return out;
}

QString TranscriptToolbar::marksControl() const
{
    const auto& marks = tab_.data().marks;
    if (marks.empty())
        return {};
    // Checked before the kinds are counted: while the list is narrowed to marks, the control has
    // to offer the way back, however many kinds there are.
    if (tab_.page().onlyMarks())
        return u"showAll"_s;
    // Three marks of one kind give "button", as there is nothing to choose between; two of one
    // kind and one of another give "menu".
    return kindsPresent(marks).size() < 2 ? u"button"_s : u"menu"_s;
}

QString TranscriptToolbar::marksText() const
{
    return tab_.page().onlyMarks() ? tr("显示全文") : tr("只看标记（%1）").arg(tab_.data().marks.size());
}

QVariantList TranscriptToolbar::marksMenu() const
{
    const auto& marks = tab_.data().marks;
    QVariantList out;
    if (marks.empty())
        return out;
    // The entry for all marks has an empty kind; the later ones carry the raw value that
    // onlyMarks() turns back into a kind. With marks of two kinds, 2 and 1, the menu reads 3, 2,
    // 1.
    out.append(QVariantMap{{u"label"_s, tr("全部标记（%1）").arg(marks.size())}, {u"kind"_s, QString()}});
    for (const auto& [kind, n] : kindsPresent(marks))
        out.append(QVariantMap{{u"label"_s, MarkKinds::label(kind) + u"（"_s + QString::number(n) + u"）"_s},
                               {u"kind"_s, MarkKinds::rawValue(kind)}});
    return out;
}

bool TranscriptToolbar::translationShown() const
{
    return !tab_.data().job && !tab_.data().transcript->raw.empty() && !tab_.page().showRaw();
}

bool TranscriptToolbar::replaceShown() const { return !tab_.data().job && !tab_.data().transcript->raw.empty(); }

bool TranscriptToolbar::proofreadShown() const
{
    return !tab_.data().job && !tab_.data().transcript->raw.empty() && !tab_.cleaned();
}

// An error left by an earlier run stays hidden while a job is under way.
QString TranscriptToolbar::summaryError() const
{
    return tab_.data().job ? QString() : tab_.model().summaryErrors().value(tab_.id());
}

bool TranscriptToolbar::translating() const { return tab_.model().translateJobs().contains(tab_.id()); }

QString TranscriptToolbar::translatingText(double fraction)
{
    // Clamped first, so a fraction outside 0 to 1 still gives 0 to 100. Rounding down keeps 100%
    // for a finished run: 0.996 shows 99.
    const int percent = int(std::floor(std::clamp(fraction, 0.0, 1.0) * 100.0));
    return tr("正在翻译… %1%").arg(percent);
}

QString TranscriptToolbar::translatingText() const
{
    return translating() ? translatingText(tab_.model().translateJobs().value(tab_.id())) : QString();
}

QString TranscriptToolbar::translateError() const
{
    return translating() ? QString() : tab_.model().translateErrors().value(tab_.id());
}

QString TranscriptToolbar::speakerJob() const { return tab_.model().speakerJobs().value(tab_.id()); }

QString TranscriptToolbar::speakerError() const
{
    return speakerJob().isEmpty() ? tab_.model().speakerErrors().value(tab_.id()) : QString();
}

// Holds back while speaker work is running or its error is showing. The texts and both actions
// below go through here, so they agree on the pair and do nothing when there is none.
std::optional<TranscriptToolbar::Suggestion> TranscriptToolbar::suggestion() const
{
    const auto& file = tab_.data().speakers;
    if (!file || !speakerJob().isEmpty() || !speakerError().isEmpty())
        return std::nullopt;
    const auto hints = Speakers::mergeSuggestions(*file);
    if (hints.empty())
        return std::nullopt;
    // Only the first pair counts, and only while both of them speak in the paragraphs shown.
    const QStringList& order = tab_.speakerOrder();
    // The speaker order covers the shown paragraphs, so switching between raw and proofread text
    // can make the suggestion come or go. A later pair is not tried in place of the first.
    if (!order.contains(hints.front().minor) || !order.contains(hints.front().main))
        return std::nullopt;
    return Suggestion{hints.front().minor, hints.front().main};
}

QString TranscriptToolbar::suggestionText() const
{
    const auto s = suggestion();
    if (!s)
        return {};
    const auto& file = *tab_.data().speakers;
    const bool english = L10n::isEnglish();
    // Both names go into one arg() call, which fills the places in a single pass; with chained
    // calls, a "%2" inside the first name would be replaced too.
    return tr("「%1」只说了几句很短的话，可能是「%2」自己离麦克风远时说的（比如「稍等」「不好意思」）。")
        .arg(ShownNames::inLine(Speakers::displayName(s->minor, file, tab_.speakerOrder(), english)),
             ShownNames::inLine(Speakers::displayName(s->main, file, tab_.speakerOrder(), english)));
}

QString TranscriptToolbar::suggestionMerge() const
{
    const auto s = suggestion();
    if (!s)
        return {};
    return tr("合并到「%1」").arg(ShownNames::inLine(
        Speakers::displayName(s->main, *tab_.data().speakers, tab_.speakerOrder(), L10n::isEnglish())));
}

bool TranscriptToolbar::renaming() const { return tab_.page().renamingSpeaker().has_value(); }

QString TranscriptToolbar::speakerName() const { return tab_.page().speakerName(); }

void TranscriptToolbar::setSpeakerName(const QString& name) { tab_.page().setSpeakerName(name); }

void TranscriptToolbar::showAll() { tab_.setOnlyMarks(false, std::nullopt); }

void TranscriptToolbar::onlyMarks(const QString& kind) { tab_.setOnlyMarks(true, MarkKinds::fromRawValue(kind)); }

void TranscriptToolbar::openReplace()
{
    tab_.page().setReplacing(true);
    tab_.replaceSheet()->present(QString());
}

void TranscriptToolbar::proofread() { tab_.model().startProofreading(tab_.id()); }

void TranscriptToolbar::mergeSuggestion()
{
    const auto s = suggestion();
    if (!s)
        return;
    tab_.model().editSpeakers(tab_.id(), [s](SpeakerFile& file) { Speakers::merge(s->minor, s->main, file); });
}

// Merges nothing: the minor speaker's id is added to the file's kept list.
void TranscriptToolbar::keepSuggestion()
{
    const auto s = suggestion();
    if (!s)
        return;
    tab_.model().editSpeakers(tab_.id(), [s](SpeakerFile& file) { file.kept.append(s->minor); });
}

// Ends the renaming in either case, also when no speaker was being renamed. The name is read
// before cancelRename() changes the page's rename state.
void TranscriptToolbar::saveRename()
{
    if (const auto id = tab_.page().renamingSpeaker()) {
        const QString name = tab_.page().speakerName();
        tab_.model().editSpeakers(tab_.id(), [&](SpeakerFile& file) { Speakers::rename(*id, name, file); });
    }
    cancelRename();
}

void TranscriptToolbar::cancelRename()
{
    tab_.page().renameSpeaker(std::nullopt);
}
