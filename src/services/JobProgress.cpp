/*
 * Chooses the words shown for failures and progress of language-model, recording and transcribing
 * work. Errors are told apart by their type at run time, progress by its kind, and each kind reads
 * only the fields that matter to it. Nothing is kept between calls, so a text depends on its
 * argument and the current language and locale.
 */
#include "services/JobProgress.h"

#include "ai/AIErrorText.h"
#include "base/FileError.h"
#include "core/L10n.h"
#include "library/SessionStore.h"
#include "platform/media/MediaError.h"
#include "platform/speech/SpeechError.h"
#include "speech/TranscribeError.h"

using namespace Qt::StringLiterals;

QString JobTexts::userErrorText(std::exception_ptr error) { return aiErrorText(std::move(error)); }

QString JobTexts::stepErrorText(const std::exception& e)
{
    // The pointer form of dynamic_cast gives null for another type instead of throwing, so the
    // checks can run in turn. The first match wins: a type derived from one of these must be
    // tested before its base to get its own text.
    if (const auto* language = dynamic_cast<const TranscribeError*>(&e))
        return language->userText();
    if (const auto* speech = dynamic_cast<const SpeechError*>(&e))
        return speech->userText();
    if (const auto* media = dynamic_cast<const MediaError*>(&e))
        return media->text();
    if (const auto* file = dynamic_cast<const FileError*>(&e))
        return file->userText();
    if (const auto* store = dynamic_cast<const SessionStoreError*>(&e))
        return store->userText();
    // For the remaining types, what() is read as UTF-8 and shown as it is, untranslated.
    return QString::fromStdString(e.what());
}

QString JobTexts::summaryStatusText(const SummaryProgress& progress)
{
    switch (progress.kind) {
    case SummaryProgress::Kind::part:
        // Part 2 of 5 shows as "2/5".
        return tr("录音较长，分段整理中（%1/%2）…").arg(progress.done).arg(progress.total);
    case SummaryProgress::Kind::thinking:
        // Until a first count arrives the text leaves the number out, rather than showing zero.
        // Later 1234 appears as "1,234" in a locale that groups with commas.
        if (progress.characters <= 0)
            return tr("模型正在思考…");
        return tr("模型正在思考…已想了 %1 字").arg(L10n::locale().toString(progress.characters));
    case SummaryProgress::Kind::writing:
        return tr("正在写总结…");
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when a
    // new kind has no text.
    return {};
}

QString JobTexts::reportStatusText(const ReportProgress& progress)
{
    switch (progress.kind) {
    case ReportProgress::Kind::notes:
        return tr("录音较长，先分段做笔记（%1/%2）…").arg(progress.done).arg(progress.total);
    case ReportProgress::Kind::outline:
        // Only this kind counts characters; its done and total are zero, so they are not shown.
        if (progress.characters <= 0)
            return tr("正在按讲者的结构整理提纲…");
        return tr("正在按讲者的结构整理提纲…已想了 %1 字").arg(L10n::locale().toString(progress.characters));
    case ReportProgress::Kind::writing:
        return tr("正在撰写各章和问答（%1/%2）…").arg(progress.done).arg(progress.total);
    case ReportProgress::Kind::polishing:
        return tr("正在补漏和通读审稿（%1/%2）…").arg(progress.done).arg(progress.total);
    }
    return {};
}
