#pragma once
// The signals that ask a process to end (SIGTERM, SIGINT, SIGHUP) become a request the frame loop answers
// the way it answers the player quitting: saves done, outputs written, then exit with 128 plus the signal.
// A second signal of the same kind while that happens ends the process at once, as usual.
// Writes past the file-size limit fail with EFBIG instead of killing the process (SIGXFSZ is ignored), so a
// save that hits the limit is a failed save like any other.
namespace engine {

class StopSignal {
public:
    // Before the back end starts (the window layer would otherwise install handlers of its own).
    static void install();
    // The signal received since install(), or 0.
    static int received();
    // The exit status a run that was asked to stop ends with: 128 plus the signal.
    static int exitStatus() { return 128 + received(); }
    // For tests: forget a signal received.
    static void reset();
};

}  // namespace engine
