#pragma once

class RecordingController;

// Slides collected while a recording runs: the recorder hands each recording that
// records the screen a collector of its own over the shared library.
namespace LiveSlides {

void collectInto(RecordingController& recorder);

}  // namespace LiveSlides
