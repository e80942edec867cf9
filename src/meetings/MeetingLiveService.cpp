/*
 * Sends the start of the meeting center and the question about a discard to a MeetingCenter, and
 * passes the caption and range calls unchanged to the wrapped service.
 */
#include "meetings/MeetingLiveService.h"

#include "meetings/MeetingCenter.h"

MeetingLiveService::MeetingLiveService(std::shared_ptr<LiveService> rest, std::function<MeetingCenter&()> center)
    : rest_(std::move(rest)), center_(std::move(center))
{
}

MeetingCenter& MeetingLiveService::center() const
{
    // The function is called anew for each use, so building this service does not yet touch a
    // center.
    return center_ ? center_() : MeetingCenter::shared();
}

void MeetingLiveService::startMeetingCenter(AppModel& model)
{
    center().start(model);
}

bool MeetingLiveService::takeDiscard(const QString& id)
{
    return center().consumeDiscard(id);
}

void MeetingLiveService::bindCaptionWindow(Recorder& recorder) { rest_->bindCaptionWindow(recorder); }
void MeetingLiveService::showCaptionDemo(AppModel& model) { rest_->showCaptionDemo(model); }
void MeetingLiveService::showRangeDemo(AppModel& model, const QImage& image) { rest_->showRangeDemo(model, image); }
