// The live recording view over a recorder on a private PulseAudio daemon.
