/*
 * Feeds the summary tab's control row and starts the summary job from its choices. Template and
 * model picks live in this object, whereas the language is stored with the recording through the
 * model and read back from its meta. appeared() resets the picks when the row comes on screen,
 * generate() hands them to the model, and refresh() rereads the job and summary state and signals
 * only when something visible differs. The three menus share one row shape: value, name and a
 * divider flag.
 */
#include "ui/session/SummaryControls.h"

#include "ai/ProviderStore.h"
#include "app/model/AppModel.h"
#include "library/SessionStore.h"
#include "services/RecordingPrefs.h"
#include "summary/OutputLanguage.h"
#include "summary/SummaryTemplate.h"
#include "summary/TemplateStore.h"
#include "summary/WriteLanguage.h"
#include "ui/session/SessionPane.h"
#include "ui/session/SummaryTab.h"
#include "base/RowListModel.h"

using namespace Qt::StringLiterals;

SummaryControls::SummaryControls(SessionPane& page)
    : QObject(&page),
      page_(page),
      templates_(new RowListModel({"value", "name", "divider"}, this)),
      profiles_(new RowListModel({"value", "name", "divider"}, this)),
      languages_(new RowListModel({"value", "name", "divider"}, this))
{
    // The rows are refilled before the signal, because profileName() looks the name up in them.
    connect(&page_.model().providers(), &ProviderStore::changed, this, [this] {
        fillProfiles();
        emit profileChanged();
    });
    // The empty value is what language() returns when the recording has no choice of its own, so
    // this first row is the one matched then.
    std::vector<QVariantMap> languages{{{u"value"_s, QString()}, {u"name"_s, tr("按设置")}, {u"divider"_s, false}},
                                       {{u"value"_s, u"-"_s}, {u"name"_s, QString()}, {u"divider"_s, true}}};
    for (OutputLanguage choice : OutputLanguages::allCases)
        languages.push_back({{u"value"_s, OutputLanguages::rawValue(choice)},
                             {u"name"_s, OutputLanguages::label(choice)},
                             {u"divider"_s, false}});
    languages_->setRows(std::move(languages));
    fillTemplates();
    fillProfiles();
}

// summaryStale may be unset; comparing with true makes unset count as not stale.
bool SummaryControls::staleShown() const { return hasSummary_ && page_.meta().summaryStale == true; }

QString SummaryControls::modelCaption() const
{
    const auto& model = page_.meta().summaryModel;
    if (!hasSummary_ || !model)
        return {};
    return tr("由 %1 生成").arg(*model);
}

void SummaryControls::fillTemplates()
{
    std::vector<QVariantMap> rows;
    for (const SummaryTemplate& t : SummaryTemplate::builtIns())
        rows.push_back({{u"value"_s, t.id}, {u"name"_s, t.displayName()}, {u"divider"_s, false}});
    const std::vector<SummaryTemplate> custom = TemplateStore::load(TemplateStore::fileURL());
    // The divider appears only when custom templates follow it, so the menu never ends in a
    // separator.
    if (!custom.empty()) {
        rows.push_back({{u"value"_s, u"-"_s}, {u"name"_s, QString()}, {u"divider"_s, true}});
        for (const SummaryTemplate& t : custom)
            rows.push_back({{u"value"_s, t.id}, {u"name"_s, t.name}, {u"divider"_s, false}});
    }
    templates_->setRows(std::move(rows));
}

void SummaryControls::fillProfiles()
{
    std::vector<QVariantMap> rows;
    for (const ProviderProfile& p : page_.model().providers().profiles())
        rows.push_back({{u"value"_s, p.id.toString(QUuid::WithoutBraces)},
                        {u"name"_s, p.name + u" · "_s + p.model},
                        {u"divider"_s, false}});
    profiles_->setRows(std::move(rows));
}

QString SummaryControls::templateName() const
{
    // The divider carries the value "-", so it is skipped explicitly and can never lend its empty
    // name to a choice.
    for (const QVariantMap& row : templates_->list())
        if (row.value(u"value"_s).toString() == templateID_ && !row.value(u"divider"_s).toBool())
            return row.value(u"name"_s).toString();
    return {};
}

void SummaryControls::chooseTemplate(const QString& id)
{
    if (id == templateID_)
        return;
    templateID_ = id;
    emit templateChanged();
}

QString SummaryControls::profile() const
{
    // A pick made here wins; otherwise the active profile is looked up on each call, so the menu
    // follows a change of it.
    if (profileID_)
        return profileID_->toString(QUuid::WithoutBraces);
    if (const auto active = page_.model().providers().active())
        return active->id.toString(QUuid::WithoutBraces);
    return {};
}

QString SummaryControls::profileName() const
{
    const QString id = profile();
    for (const QVariantMap& row : profiles_->list())
        if (row.value(u"value"_s).toString() == id)
            return row.value(u"name"_s).toString();
    return {};
}

void SummaryControls::chooseProfile(const QString& id)
{
    // Text that is not a UUID parses to a null one, which clears the pick and lets profile() fall
    // back to the active profile.
    const QUuid uuid(id);
    const std::optional<QUuid> chosen = uuid.isNull() ? std::nullopt : std::optional(uuid);
    if (chosen == profileID_)
        return;
    profileID_ = chosen;
    emit profileChanged();
}

QString SummaryControls::language() const { return page_.meta().outputLanguage.value_or(QString()); }

QString SummaryControls::languageName() const
{
    const QString raw = language();
    for (const QVariantMap& row : languages_->list())
        if (row.value(u"value"_s).toString() == raw && !row.value(u"divider"_s).toBool())
            return row.value(u"name"_s).toString();
    return tr("按设置");
}

void SummaryControls::chooseLanguage(const QString& raw)
{
    // Nothing is kept or signalled here: the new choice shows once the recording's meta holds it
    // and refresh() finds the row's texts different.
    const std::optional<OutputLanguage> choice = raw.isEmpty() ? std::nullopt : OutputLanguages::fromRawValue(raw);
    page_.model().setOutputLanguage(choice, page_.id());
}

QString SummaryControls::languageTip() const
{
    return tr("这条录音的总结、网页报告和问答写成哪种语言；只管这一条。「按设置」就是用设置里的「总结语言」（现在是%1）")
        .arg(OutputLanguages::label(RecordingPrefs::summaryLanguage()));
}

QString SummaryControls::buttonTitle() const
{
    // A failure comes first, so a failed regeneration offers a retry even though an older summary
    // exists; buttonKind() then makes the button primary again.
    if (failed_)
        return tr("重试");
    if (hasSummary_) {
        if (const auto language = page_.model().regenerateLanguage(page_.meta()))
            return tr("用 %1 重新生成").arg(WriteLanguages::nativeName(*language));
        return tr("重新生成");
    }
    return tr("生成总结");
}

QString SummaryControls::buttonKind() const { return hasSummary_ && !failed_ ? u"secondary"_s : u"primary"_s; }

void SummaryControls::appeared()
{
    // The template file is read again first, so that when chooseTemplate() signals, templateName()
    // searches the current rows.
    fillTemplates();
    const SessionMeta& meta = page_.meta();
    std::optional<SummaryTemplate> chosen;
    if (meta.summaryTemplate)
        chosen = SummaryTemplate::find(*meta.summaryTemplate);
    // A stored template that can no longer be found, such as a deleted custom one, falls back to
    // the default for the recording's kind.
    chooseTemplate(chosen ? chosen->id : SummaryTemplate::defaultFor(meta.kind).id);
    if (profileID_) {
        profileID_.reset();
        emit profileChanged();
    }
}

void SummaryControls::generate()
{
    if (busy_)
        return;
    // Looked up again at the press, since the template may have gone since it was chosen; the
    // kind's default then takes its place.
    const auto found = SummaryTemplate::find(templateID_);
    const SummaryTemplate& chosen = found ? *found : SummaryTemplate::defaultFor(page_.meta().kind);
    // Passes the pick itself, not profile(), so that without one the model receives an empty value
    // instead of the active profile's id.
    page_.model().summarize(page_.id(), chosen, profileID_);
}

void SummaryControls::refresh()
{
    AppModel& model = page_.model();
    const QString id = page_.id();
    busy_ = model.jobs().contains(id);
    hasSummary_ = page_.summary()->hasSummary();  // the tab has read summary.md in this render
    // Only a failed summary turns the button into a retry; another kind of failed job leaves it as
    // it was.
    failed_ = model.failedJob(id) == AppModel::FailedJob::summary;
    hasText_ = page_.meta().needsTranscript != true && !model.rawParagraphs(id).empty();
    // A snapshot of what the row displays, compared as text. failed_ and hasSummary_ need no entry
    // because they show only through the caption, the stale note and the button. The tip is
    // included since the language in the settings can change without this recording changing. A
    // new property notified by changed must be reflected here, or its updates may go unannounced.
    const QStringList shown{QString::number(staleShown()), modelCaption(), language(), languageName(),
                            languageTip(), buttonTitle(), buttonKind(), QString::number(busy_),
                            QString::number(hasText_)};
    if (shown == shown_)
        return;
    shown_ = shown;
    emit changed();
}
