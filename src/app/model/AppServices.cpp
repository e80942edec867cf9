/*
 * Supplies the behaviour the app has when no subsystem has plugged in its own service. Some
 * defaults forward to the model or to helper modules, while others do nothing or answer with a
 * failure, null or false, so the model can call a service without asking whether it was replaced.
 * The shared set is built on first use and handed out by reference, which lets subsystems exchange
 * its services before the model is made.
 */
#include "app/model/AppServices.h"

#include "ai/KeyFile.h"
#include "ai/LocalAIModel.h"
#include "ai/LocalAIServer.h"
#include "ai/ProviderStore.h"
#include "app/model/AppModel.h"
#include "base/Graphemes.h"
#include "base/Settings.h"
#include "core/AppLog.h"
#include "exchange/LinkImport.h"
#include "exchange/MediaImport.h"
#include "library/SessionStore.h"
#include "library/Subtitles.h"
#include "platform/desktop/FileManager.h"
#include "report/ReportPageWriter.h"
#include "services/Notifier.h"
#include "services/UpdateChecker.h"
#include "speech/LiveTranscriber.h"
#include "speech/SpeechLanguages.h"
#include "speech/SpeechModels.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

std::optional<QString> SpeechService::languageHint(const QString& locale, const QString& text,
                                                   const std::optional<QString>& region,
                                                   const std::optional<QString>& title) const
{
    // detector() is virtual, so a subclass that replaces only the detector changes the hints too.
    return SpeechLanguages::suggestedLocale(locale, text, region, title, detector());
}

QStringList SpeechService::supportedLocales() const { return SpeechLanguages::all(); }

QSet<QString> SpeechService::installedLocales() const
{
    // Asks about the full language list, not supportedLocales(), so a subclass that overrides that
    // method must override this one as well.
    return SpeechModels::installed(LiveTranscriber::engine(), SpeechLanguages::all());
}

LanguageDetector SpeechService::detector() const { return WriteLanguages::detector(); }

// SpeakerService: AppModelSpeakers.cpp.

QCoro::Task<ScreenService::SlideResult> ScreenService::extractSlides(AppModel&, QString, QString, double,
                                                                     std::function<void(double)>)
{
    // The failed flag separates this answer from a video that simply has no slides; the progress
    // callback is never called.
    co_return SlideResult{0, true};
}

QCoro::Task<> ScreenService::checkBlackBars(AppModel&, QString, bool) { co_return; }

QCoro::Task<> ReportService::run(AppModel& model, SessionMeta meta, OutputLanguage language, LLMClient client,
                                 bool open)
{
    // The meta, language and client are held by value in the coroutine, but the model is a
    // reference and must outlive the task.
    co_await model.runReportJob(std::move(meta), language, std::move(client), open);
}

void RecordPaneService::showMarkPanel(double, std::function<void(const QString&, MarkKind)>) {}

void SummaryService::refreshReportPage(AppModel& model, const QString& id)
{
    // The id is checked before the store is asked for a path with it.
    if (SessionStore::isValidId(id) && model.store().reportPageURL(id))
        model.writeReportPage(id);
}

std::optional<QString> ExchangeService::subtitles(AppModel& model, const QString& id, bool vtt, bool bilingual)
{
    Q_UNUSED(bilingual)
    const auto meta = model.meta(id);
    if (!meta)
        return std::nullopt;
    const std::vector<TranscriptParagraph> paragraphs = model.readableParagraphs(id);
    // No text gives none instead of an empty subtitle file.
    if (paragraphs.empty())
        return std::nullopt;
    // The offset counts only when there is a video: a stored 2.5 shifts by 2.5 with one and by 0
    // without. A missing offset is 0.
    const double shift = model.store().videoURL(id) ? meta->videoOffset.value_or(0) : 0;
    return vtt ? Subtitles::vtt(paragraphs, shift) : Subtitles::srt(paragraphs, shift);
}

void ExchangeService::updateNotesCopy(AppModel&, const SessionMeta&) {}

std::optional<QString> ExchangeService::writeReportPage(AppModel& model, const QString& id)
{
    if (!SessionStore::isValidId(id))
        return std::nullopt;
    const auto meta = model.meta(id);
    const auto report = model.store().report(id);
    // Both the metadata and the report are needed: the report fills the page and the metadata
    // gives the export name.
    if (!meta || !report)
        return std::nullopt;
    const QString html = ReportPageWriter::localPage(*report, id, model.store().marks(id), model.readableParagraphs(id));
    return model.store().writeReportPage(id, html, meta->exportBaseName());
}

void ExchangeService::startImportWorker(AppModel&, bool) {}

QString ExchangeService::mediaTitle(const QUrl& file) const { return MediaImport::title(file); }

QList<QUrl> ExchangeService::links(const QString& text) const { return LinkImport::links(text); }

void ExchangeService::cancelImport(AppModel& model, const QUuid& id)
{
    // Works on a copy and sets the whole queue back through the model. An unknown id leaves the
    // items as they were.
    ImportQueue queue = model.imports();
    queue.remove(id);
    model.setImports(queue);
}

void AskService::runAskAllCheck(AppModel&, const QString&) {}

// Null means there is no ask-all state, so users of the result must check for it.
std::shared_ptr<AskAllState> AskService::makeAskAllState(AppModel&) { return nullptr; }

void AskService::askAll(AppModel&, const QString&) {}

QCoro::Task<> AskService::prepareAskIndex(AppModel&) { co_return; }

void AskService::clearAskAll(AppModel&) {}

void AskService::deleteAskAllEntry(AppModel&, const AskAllEntry&) {}

void AskService::deepRead(AppModel&, const AskAllEntry&) {}
void AskService::ask(AppModel&, const QString&, const QString&) {}
void AskService::askSeries(AppModel&, const QString&, const QString&) {}

void LiveService::startMeetingCenter(AppModel&) {}
bool LiveService::takeDiscard(const QString&) { return false; }
void LiveService::bindCaptionWindow(Recorder&) {}
void LiveService::showCaptionDemo(AppModel&) {}
void LiveService::showRangeDemo(AppModel&, const QImage&) {}

void AutomationService::runCommand(AppModel& model, const QString& id, const QString& command)
{
    // The model takes the command first and the id second, the reverse of this method.
    model.runCommand(command, id);
}

void DesktopService::reveal(const QString& path)
{
    // The answer can come later, so the callback holds its own copies of the path and the handler.
    // A handler set after this call is not used for it, and an unset one is skipped.
    FileManager::showItem(path, QDBusConnection::sessionBus(), {}, [told = refused, path](bool shown) {
        if (!shown && told)
            told(path, true);
    });
}

void DesktopService::open(const QString& path)
{
    FileManager::openPath(path, [told = refused, path](bool opened) {
        // The false tells the handler that opening failed, not showing in the file manager.
        if (!opened && told)
            told(path, false);
    });
}

void GuideService::resetGuides()
{
    Settings& settings = Settings::standard();
    settings.remove(u"spotlight.recordTips"_s);
    settings.remove(u"spotlight.videoButton"_s);
    settings.set(u"recordTipsSeen"_s, false);
    settings.set(u"videoAutoShow"_s, 0);
}

AppServices& AppServices::standard()
{
    // A function-local static is initialised once, even with several threads calling. The pointers
    // refer to shared objects that AppServices does not own; the recorder, hotKeys and translator
    // stay null here.
    static AppServices services = [] {
        AppServices s;
        s.chatServer = &LocalAIServer::chat();
        s.searchServer = &LocalAIServer::search();
        s.chatModel = &LocalAIModel::chat();
        s.updates = &UpdateChecker::shared();
        s.providers = &ProviderStore::shared();
        s.keys = &KeyFile::shared();
        s.notifier = &Notifier::shared();
        return s;
    }();
    return services;
}
