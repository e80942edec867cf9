#pragma once

#include "app/model/AppServices.h"

#include <functional>
#include <memory>

class MeetingCenter;

// The app core's live service with the meeting center plugged in; what is not
// the center's goes on to the service it was made over.
class MeetingLiveService : public LiveService {
public:
    // center: the meeting center to use (the shared one unless a test gives its own).
    explicit MeetingLiveService(std::shared_ptr<LiveService> rest = std::make_shared<LiveService>(),
                                std::function<MeetingCenter&()> center = {});

    void startMeetingCenter(AppModel& model) override;
    bool takeDiscard(const QString& id) override;
    void bindCaptionWindow(Recorder& recorder) override;
    void showCaptionDemo(AppModel& model) override;
    void showRangeDemo(AppModel& model, const QImage& image) override;

private:
    MeetingCenter& center() const;

    std::shared_ptr<LiveService> rest_;
    std::function<MeetingCenter&()> center_;
};
