/*
 * Works out what the translation menu offers for one transcript and starts, resumes or deletes its
 * translation. The getters keep no copies: they read the tab's data, the model's jobs or the
 * page's state on each call, and changed() makes the view read them again. prepare() fills the
 * page's target list, without which languages() has only the default target to offer;
 * translateTo() and translateRemaining() then hand the work to the model.
 */
#include "ui/session/transcript/TranscriptTranslationMenu.h"

#include "captions/TranslationLanguages.h"
#include "ui/session/transcript/TranscriptTab.h"

#include <QSet>
#include <QVariantMap>

using namespace Qt::StringLiterals;

TranscriptTranslationMenu::TranscriptTranslationMenu(TranscriptTab& tab, Supported supported)
    : tab_(tab), supported_(std::move(supported))
{
}

bool TranscriptTranslationMenu::hasTranslation() const { return tab_.data().translation.has_value(); }

// The job is looked up by the tab's id, so one started from somewhere else for the same id counts
// too.
bool TranscriptTranslationMenu::busy() const { return tab_.model().translateJobs().contains(tab_.id()); }

QString TranscriptTranslationMenu::label() const
{
    const auto& t = tab_.data().translation;
    return t ? tr("译文：") + TranslationLanguages::displayName(t->target) : tr("翻译");
}

bool TranscriptTranslationMenu::showTranslation() const { return tab_.page().showTranslation(); }

void TranscriptTranslationMenu::setShowTranslation(bool on) { tab_.setShowTranslation(on); }

QString TranscriptTranslationMenu::remainingText() const
{
    const auto& t = tab_.data().translation;
    if (!t)
        return {};
    // Relies on a stored translation always coming with a transcript.
    const auto& readable = tab_.data().transcript->readable;
    const qsizetype n = qsizetype(t->pending(readable).size());
    if (n < 1)
        return {};
    return tr("翻译剩下的 %1 段").arg(n) + u" · "_s + TranslationLanguages::displayName(t->target);
}

QString TranscriptTranslationMenu::sectionTitle() const { return hasTranslation() ? tr("改成翻译成") : tr("翻译成"); }

QString TranscriptTranslationMenu::source() const
{
    const auto& meta = tab_.data().meta;
    return TranslationLanguages::source(meta ? meta->locale : tab_.page().meta().locale);
}

QStringList TranscriptTranslationMenu::availableTargets(const QStringList& supported)
{
    QSet<QString> have;
    for (const QString& s : supported)
        have.insert(s.toLower());
    QStringList out;
    // Matching ignores case. A supported "pt" would let in a candidate "pt-BR" by its base, while
    // "zh-Hant" needs "zh-hant" itself, since plain "zh" does not say which script.
    for (const QString& candidate : TranslationLanguages::targets()) {
        const QString base = candidate.section(u'-', 0, 0).toLower();
        // Chinese scripts are told apart; every other candidate by its language.
        if (have.contains(candidate.toLower()) || (!candidate.startsWith(u"zh"_s) && have.contains(base)))
            out.append(candidate);
    }
    // An empty result would look to prepare() like targets that were never asked for.
    return out.isEmpty() ? TranslationLanguages::targets() : out;
}

QStringList TranscriptTranslationMenu::languageList(const QString& source, const QString& preferred,
                                                    const QStringList& targets)
{
    // A session without a language of its own ("C", "POSIX") counts as English.
    const bool none = preferred.isEmpty() || preferred == u"C"_s || preferred == u"POSIX"_s;
    // The default target leads the list even when it is not among the targets; the loop then skips
    // it so that it is not listed twice.
    const QString first = TranslationLanguages::defaultTarget(source, none ? u"en"_s : preferred);
    QStringList out{first};
    for (const QString& t : targets)
        if (t != first && !TranslationLanguages::sameLanguage(t, source))
            out.append(t);
    return out;
}

QVariantList TranscriptTranslationMenu::languages() const
{
    const auto& t = tab_.data().translation;
    QVariantList out;
    for (const QString& id :
         languageList(source(), TranslationLanguages::preferredLanguage(), tab_.page().translationTargets())) {
        const QString name = TranslationLanguages::displayName(id);
        out.append(QVariantMap{{u"id"_s, id}, {u"title"_s, t && t->target == id ? u"✓ "_s + name : name}});
    }
    return out;
}

void TranscriptTranslationMenu::prepare()
{
    if (!tab_.page().translationTargets().isEmpty())
        return;
    // Stored before the signal, because listeners read languages() again from the page's list.
    tab_.page().setTranslationTargets(availableTargets(supported_ ? supported_() : QStringList()));
    emit changed();
}

void TranscriptTranslationMenu::translateTo(const QString& target)
{
    if (busy())
        return;
    // Switched on first, so the new translation shows even if an earlier one was hidden;
    // translateRemaining() leaves the switch as it is.
    tab_.setShowTranslation(true);
    tab_.model().translate(tab_.id(), target);
}

void TranscriptTranslationMenu::translateRemaining()
{
    if (busy() || !tab_.data().translation)
        return;
    tab_.model().translate(tab_.id(), tab_.data().translation->target);
}

void TranscriptTranslationMenu::deleteTranslation() { tab_.model().removeTranslation(tab_.id()); }
