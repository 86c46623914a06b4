// The SDL back end with SDL's dummy driver: a buffer plays to its end on SDL's audio thread.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

TEST(SdlAudio, PlaysABufferToItsEndOnTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    auto dev = plat::audio_open_sdl({22050, 256}, &error);
    ASSERT_TRUE(dev) << error;
    EXPECT_STREQ(dev->backend_name(), "sdl");
    // Only the memory back end can be pulled.
    std::vector<float> out(2);
    EXPECT_FALSE(dev->render(out.data(), 1));

    const plat::PcmFormat fmt{1, 22050, 16};
    auto b = dev->create_buffer({fmt, fmt.bytes_per_second() / 10, plat::kBufferStatic});  // 0.1 s
    ASSERT_TRUE(b);
    auto half = std::make_shared<plat::AudioEvent>();
    auto done = std::make_shared<plat::AudioEvent>();
    ASSERT_TRUE(b->set_notifications({{b->size() / 2, half}, {plat::kNotifyOnStop, done}}));
    b->play(false);
    // The game thread keeps changing the buffer while SDL's thread mixes it.
    std::atomic<bool> stop{false};
    std::thread fiddler([&] {
        int v = 0;
        while (!stop) {
            b->set_volume(-(v++ % 2000));
            b->set_pan(v % 2000 - 1000);
            (void)b->play_position();
        }
    });
    bool ended = done->wait(5000);
    stop = true;
    fiddler.join();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(half->wait(0));
    EXPECT_FALSE(b->is_playing());
    EXPECT_EQ(b->play_position(), 0u);
    // A duplicate made on the live device plays too.
    auto d = dev->duplicate_buffer(*b);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->shares_data_with(*b));
    d->play(true);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (d->play_position() == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(d->play_position(), 0u);
    d.reset();
    b.reset();
    EXPECT_EQ(dev->buffer_count(), 0u);
}

TEST(SdlAudio, NoDeviceGivesNullAndAReason) {
    // A driver that does not exist: the game then runs silently.
    const char* old = std::getenv("SDL_AUDIODRIVER");
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    auto dev = plat::audio_open_sdl({}, &error);
    EXPECT_FALSE(dev);
    EXPECT_FALSE(error.empty());
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
