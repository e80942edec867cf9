#pragma once

#include "app/model/AppServices.h"
#include "captions/CaptionWindow.h"

// The app core's hooks of the caption window, plugged in by the program:
// binding it to the recorder, and the demonstration.
class CaptionLiveService : public LiveService {
public:
    void bindCaptionWindow(Recorder& recorder) override { CaptionWindow::shared().bind(recorder); }
    void showCaptionDemo(AppModel&) override { CaptionWindow::shared().showDemo(); }
};
