// Audio on a real (dummy-driver) device: overlapping sound effects and a playlist that moves on
// when its track ends.
#include <SDL_mixer.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>

#include "platform/audio.h"
#include "platform/callLog.h"
#include "scratchDir.h"

namespace {

// A mono 16-bit WAV of `ms` milliseconds of a quiet tone.
void writeWav(const std::filesystem::path& file, int ms) {
    // Multiplying before dividing keeps the fraction of a second: 60 ms gives 22050 * 60 / 1000 =
    // 1323 samples. The product fits a 32-bit int up to about 97 seconds.
    const int rate = 22050, samples = rate * ms / 1000;
    std::ofstream f(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size counts what follows this field: 36 header bytes and 2 per sample, so 2682 for
    // 1323 samples.
    u32(36 + samples * 2);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    // Bytes per second: one channel of 2-byte samples, so 44100.
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(samples * 2);
    // A square wave that repeats every 50 samples, 22050 / 50 = 441 Hz. The cast keeps the bit
    // pattern of -2000, which a 16-bit reader takes as negative again.
    for (int i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>((i % 50 < 25) ? 2000 : -2000));
}

struct AudioTest : ScratchDir {
    plat::CallLog log;
    std::unique_ptr<plat::Audio> audio;
    void SetUp() override {
        ScratchDir::SetUp();
        std::filesystem::create_directories(dir / "soundFx");
        std::filesystem::create_directories(dir / "music");
        // Long enough that the first play is still sounding when the second starts; the 60 ms
        // tracks let a playlist turn over quickly.
        writeWav(dir / "soundFx/pop.wav", 800);
        writeWav(dir / "music/a.wav", 60);
        writeWav(dir / "music/b.wav", 60);
        audio = std::make_unique<plat::Audio>(log, dir, false);
        // A skip in SetUp leaves out the test body, but TearDown still runs.
        if (audio->isSilent()) GTEST_SKIP() << "no audio device here";
    }
    void TearDown() override {
        audio.reset();
        ScratchDir::TearDown();
    }
};

TEST_F(AudioTest, TwoPlaysOfOneSoundOverlap) {
    audio->playSound("soundFx/pop.wav");
    audio->playSound("soundFx/pop.wav");
    // Channel -1 asks SDL_mixer how many channels are playing in all.
    EXPECT_EQ(Mix_Playing(-1), 2);
    EXPECT_EQ(log.takeCalls(), (std::vector<std::string>{"sound soundFx/pop.wav", "sound soundFx/pop.wav"}));
}

TEST_F(AudioTest, MissingSoundIsQuietAndLogged) {
    EXPECT_FALSE(audio->loadSound("soundFx/none.mp3"));
    audio->playSound("soundFx/none.mp3");
    EXPECT_EQ(Mix_Playing(-1), 0);
    // The failed load and the play leave one line between them.
    EXPECT_EQ(log.takeCalls().size(), 1u);
}

TEST_F(AudioTest, PlaylistMovesToTheNextEntryAndWraps) {
    auto list = audio->newPlaylist();
    list->add("music/a.wav");
    list->add("music/b.wav");
    list->play();
    // Holds the starting entry and then each change, so three values are enough to show the wrap
    // back to 0.
    std::vector<size_t> seen{list->current()};
    // The tracks play in real time; the deadline keeps a stuck playlist from hanging the test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (seen.size() < 3 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        audio->poll();
        if (list->current() != seen.back()) seen.push_back(list->current());
    }
    EXPECT_EQ(seen, (std::vector<size_t>{0, 1, 0}));
    EXPECT_TRUE(list->isPlaying());
    list->pause();
    const auto at = list->current();
    // More than twice a track's length, so a playlist still running would have moved on.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    audio->poll();
    EXPECT_EQ(list->current(), at) << "a paused playlist does not move on";
}

} // namespace
