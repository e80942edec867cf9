#pragma once

#include "app/model/AppServices.h"

#include <QCoreApplication>

// The jobs on a recording's video that the central model runs: slides extracted
// from it, and its black bars found and cropped.
class SlideJobs : public ScreenService {
    Q_DECLARE_TR_FUNCTIONS(SlideJobs)

public:
    QCoro::Task<SlideResult> extractSlides(AppModel& model, QString id, QString video, double offset,
                                           std::function<void(double)> progress) override;
    QCoro::Task<> checkBlackBars(AppModel& model, QString id, bool manual) override;
};
