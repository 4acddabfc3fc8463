// The ALSA library's own error lines reach the game's log, not the terminal.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/audio/AlsaMessages.h"
#include "platform/storage/Log.h"

TEST(AlsaMessages, LibraryErrorsGoToTheLog) {
    if (!engine::AlsaMessages::routeToLog()) GTEST_SKIP() << "no ALSA library here";
    // This yields the library already loaded in the process, so the handler installed by
    // routeToLog is the one in force here.
    void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr);
    using Open = int (*)(void**, const char*, int, int);
    auto open = reinterpret_cast<Open>(dlsym(lib, "snd_pcm_open"));
    ASSERT_NE(open, nullptr);

    // Both captures start just before the failing open, so setup output cannot satisfy or spoil
    // the checks.
    engine::Log::Capture log;
    ::testing::internal::CaptureStderr();
    void* pcm = nullptr;
    // snd_pcm_open reports failure as a negative error code.
    EXPECT_LT(open(&pcm, "plumtangle_no_such_device", 0, 0), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(log.contains("ALSA: ")) << "the library's complaint is logged";
    EXPECT_TRUE(log.contains("plumtangle_no_such_device"));
    dlclose(lib);
}
