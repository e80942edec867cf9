// A stand-in meeting app for the tests: maps a window with the title it is
// given, owned by its own process id, and records from the default microphone
// until it is ended. Prints "ready" once both are under way.

#include "TestWindow.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <window title>\n", argv[0]);
        return 2;
    }
    TestWindow window(qgetenv("DISPLAY"), {.title = QString::fromUtf8(argv[1]),
                                           .appClass = QStringLiteral("zoom"),
                                           .pid = getpid(),
                                           .geometry = {120, 100, 900, 600}});
    if (!window.isValid()) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    window.map();
    const pa_sample_spec spec{PA_SAMPLE_S16LE, 16000, 1};
    int error = 0;
    pa_simple* input = pa_simple_new(nullptr, "Meeting", PA_STREAM_RECORD, nullptr, "call", &spec, nullptr, nullptr, &error);
    if (!input) {
        std::fprintf(stderr, "no record stream: %s\n", pa_strerror(error));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char buffer[3200];
    while (pa_simple_read(input, buffer, sizeof buffer, &error) == 0) {
    }
    pa_simple_free(input);
    return 0;
}
