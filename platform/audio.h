#pragma once
// Sound effects and the music playlist on SDL2_mixer. Without an audio device, or when muted,
// everything stays silent but every call is still logged ("sound soundFx/click.mp3").
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Scheduler;
}

namespace plat {

class CallLog;
class Audio;

// A music playlist on the music channel. A track that ends moves the playlist to the next entry
// (wrapping), so a list of one track, or of the same track twice, plays without end.
class Playlist {
public:
    // Appends a track by resource path. Logs "music add <path>".
    void add(const std::string& path);
    // 0-1, clamped. Logs "music volume <v>".
    void setVolume(double v);
    double volume() const { return volume_; }
    // Starts the current entry from its beginning (or resumes a paused one). Logs "music play".
    void play();
    // Pauses where it is; resume() or play() goes on from there. Logs "music pause".
    void pause();
    // Logs "music resume".
    void resume();
    // Stops and rewinds to the first entry. Logs "music stop".
    void stop();
    // Stops and frees the tracks; the playlist then ignores every call but logging. Logs "music destroy".
    void destroy();
    // True between play() and pause()/stop()/destroy(), also when silent.
    bool isPlaying() const { return playing_; }
    bool isDestroyed() const { return destroyed_; }
    const std::vector<std::string>& tracks() const { return paths_; }
    // 0-based index of the entry playing (or to play next).
    size_t current() const { return index_; }

    ~Playlist();

private:
    friend class Audio;
    explicit Playlist(Audio& a) : audio_(&a) {}
    void startTrack();
    void trackEnded();
    Audio* audio_;
    std::vector<std::string> paths_;
    size_t index_ = 0;
    double volume_ = 1;
    bool playing_ = false, paused_ = false, destroyed_ = false;
};

class Audio {
public:
    // Opens the audio device unless muted; no device leaves it silent. `resources` roots the paths.
    Audio(CallLog& log, std::filesystem::path resources, bool mute);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // True when nothing can be heard (muted or no device).
    bool isSilent() const { return !open_; }
    // Loads a sound effect once by resource path; a second load reuses it. False when the file
    // cannot be read (logged on stderr) or the audio is silent.
    bool loadSound(const std::string& path);
    // Plays a sound effect (loading it first if needed) on a free channel, so two plays of one
    // sound overlap. Logs "sound <path>".
    void playSound(const std::string& path);
    // A new, empty playlist. Only one playlist sounds at a time: the last one started.
    std::shared_ptr<Playlist> newPlaylist();
    // Moves a playlist on when its track ended; Services calls it every frame.
    void poll();

private:
    friend class Playlist;
    struct Chunk;
    struct Music;
    CallLog& log_;
    std::filesystem::path res_;
    bool open_ = false;
    bool subsystem_ = false;  // SDL's audio is up though no device opened
    std::map<std::string, std::shared_ptr<Chunk>> sounds_;
    std::map<std::string, std::shared_ptr<Music>> music_;
    Playlist* owner_ = nullptr; // the playlist holding the music channel
    std::vector<Playlist*> lists_;
    std::shared_ptr<Music> loadMusic(const std::string& path);
};

} // namespace plat
