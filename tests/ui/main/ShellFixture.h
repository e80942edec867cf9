#pragma once

// The shell's view models over a central model in a temporary library, with
// the in-window questions answered by the test.

#include "app/ModelFixture.h"
#include "ask/AskJobs.h"
#include "base/Settings.h"
#include "ui/main/Alert.h"

#include <QTimeZone>

class ShellFixture : public ModelFixture {
protected:
    ShellFixture() { services.ask = std::make_shared<AskJobs>(); }  // the sidebar hands questions to asking all

    // A ready recording made `daysAgo` days before today at the given local time.
    SessionMeta recordingOn(int daysAgo, QTime at, const QString& title,
                            const std::optional<QString>& series = std::nullopt)
    {
        const QDateTime when(QDate::currentDate().addDays(-daysAgo), at, QTimeZone::systemTimeZone());
        SessionMeta meta = library().create(RecordingKind::online, QStringLiteral("zh-CN"), when);
        meta.title = title;
        meta.titleIsAutomatic = false;
        meta.state = SessionMeta::State::ready;
        meta.duration = 1500;
        meta.series = series;
        library().save(meta);
        return meta;
    }

    // Answers the question shown with the button of that index, or types into its field first.
    void answer(int index, const QString& text = {})
    {
        ASSERT_TRUE(alert.showing());
        alert.answer(index, text);
    }

    Settings& settings() { return Settings::standard(); }

    Alert alert;
};
