/*
 * Plays sound effects and one music track at a time through SDL_mixer, and keeps the logs and
 * playlist state going when no device is open. Audio owns the mixer, both load caches and owner_,
 * the one playlist that holds the music channel; each Playlist keeps its own position, volume and
 * flags and reaches the mixer through its audio_ pointer. Starting a playlist takes owner_ from
 * the previous one, and poll() must then be called regularly, since that is how the end of a track
 * is noticed and the next one started.
 */
#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/callLog.h"

namespace plat {

// Enough channels that a burst of clicks and chimes never cuts a sound short.
constexpr int kChannels = 32;

// Owns one loaded effect. It has to be freed while the mixer is still open, so ~Audio empties the
// caches before closing the device.
struct Audio::Chunk {
    Mix_Chunk* chunk = nullptr;
    ~Chunk() {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

struct Audio::Music {
    Mix_Music* music = nullptr;
    ~Music() {
        if (music) Mix_FreeMusic(music);
    }
};

namespace {

// Default stream formatting drops trailing zeros, so the log reads "1" or "0.5" where
// std::to_string would give "1.000000".
std::string volumeText(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

} // namespace

// Each early return leaves open_ false, and the other methods test that flag before they touch the
// mixer.
Audio::Audio(CallLog& log, std::filesystem::path resources, bool mute) : log_(log), res_(std::move(resources)) {
    if (mute) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: no audio device (%s); staying silent\n", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // A buffer of 1024 frames at 44100 Hz is about 23 ms of sound; a larger one would delay
    // effects noticeably.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::fprintf(stderr, "audio: cannot open the audio device (%s); staying silent\n", Mix_GetError());
        // Closed at the end instead: SDL's ALSA back end waits up to 100 ms for its device watcher
        // as it closes, which here would hold up the start.
        subsystem_ = true;
        return;
    }
    Mix_AllocateChannels(kChannels);
    open_ = true;
}

// The order matters: playlists are shared and may outlive this object, so they are detached first;
// then the music stops, the caches are freed, and only then do the mixer and SDL's audio close.
Audio::~Audio() {
    for (Playlist* p : lists_) p->audio_ = nullptr;
    if (open_ && owner_) Mix_HaltMusic();
    sounds_.clear();
    music_.clear();
    if (open_) Mix_CloseAudio();
    if (open_ || subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The cache entry may hold a null chunk, which marks an earlier failure, so a hit still has to be
// tested. When silent, nothing is cached.
bool Audio::loadSound(const std::string& path) {
    if (!open_) return false;
    auto it = sounds_.find(path);
    if (it != sounds_.end()) return it->second->chunk != nullptr;
    auto c = std::make_shared<Chunk>();
    c->chunk = Mix_LoadWAV((res_ / path).string().c_str());
    if (!c->chunk) std::fprintf(stderr, "audio: cannot load sound %s (%s)\n", path.c_str(), Mix_GetError());
    sounds_[path] = c; // a failed load is remembered too, so it is reported once
    return c->chunk != nullptr;
}

// Logging comes first, so the call is recorded even when muted or when the file cannot be loaded.
void Audio::playSound(const std::string& path) {
    log_.logCall("sound " + path);
    if (!loadSound(path)) return;
    // Channel -1 asks for the first free one, and 0 means no repeats.
    Mix_PlayChannel(-1, sounds_[path]->chunk, 0);
}

// The constructor is private, so std::make_shared cannot reach it. lists_ keeps only a raw
// pointer, which does not keep the playlist alive; ~Playlist takes it out again.
std::shared_ptr<Playlist> Audio::newPlaylist() {
    std::shared_ptr<Playlist> p(new Playlist(*this));
    lists_.push_back(p.get());
    return p;
}

// Never returns a null pointer; when silent or after a failed load, the Music inside it holds null
// instead, and that result is cached too.
std::shared_ptr<Audio::Music> Audio::loadMusic(const std::string& path) {
    auto it = music_.find(path);
    if (it != music_.end()) return it->second;
    auto m = std::make_shared<Music>();
    if (open_) {
        m->music = Mix_LoadMUS((res_ / path).string().c_str());
        if (!m->music) std::fprintf(stderr, "audio: cannot load music %s (%s)\n", path.c_str(), Mix_GetError());
    }
    music_[path] = m;
    return m;
}

// A paused playlist is left alone, and a silent one never advances because nothing plays that
// could end.
void Audio::poll() {
    if (!open_ || !owner_) return;
    if (owner_->playing_ && !owner_->paused_ && !Mix_PlayingMusic()) owner_->trackEnded();
}

// ---- Playlist

Playlist::~Playlist() {
    // Null once the Audio has gone; there is then nothing left to unregister from.
    if (!audio_) return;
    if (audio_->owner_ == this) {
        if (audio_->open_) Mix_HaltMusic();
        audio_->owner_ = nullptr;
    }
    auto& l = audio_->lists_;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void Playlist::add(const std::string& path) {
    if (audio_) audio_->log_.logCall("music add " + path);
    if (destroyed_ || !audio_) return;
    paths_.push_back(path);
    // Loads now, so that the first play finds the track in the cache.
    audio_->loadMusic(path);
}

void Playlist::setVolume(double v) {
    v = std::clamp(v, 0.0, 1.0);
    if (audio_) audio_->log_.logCall("music volume " + volumeText(v));
    if (destroyed_) return;
    volume_ = v;
    // Only the owner may change the mixer's music volume; for another playlist the value waits in
    // volume_ until startTrack() applies it. For example, 0.5 becomes 64 of 128.
    if (audio_ && audio_->open_ && audio_->owner_ == this) Mix_VolumeMusic(static_cast<int>(v * MIX_MAX_VOLUME));
}

void Playlist::startTrack() {
    if (!audio_ || paths_.empty()) return;
    Audio& a = *audio_;
    if (a.owner_ && a.owner_ != this) {
        // Another playlist held the channel: it is stopped, as one music channel plays one track.
        a.owner_->playing_ = false;
        a.owner_->paused_ = false;
    }
    // Ownership is taken even when silent, so the playing flags of all playlists stay consistent
    // without a device.
    a.owner_ = this;
    if (!a.open_) return;
    auto m = a.loadMusic(paths_[index_ % paths_.size()]);
    Mix_VolumeMusic(static_cast<int>(volume_ * MIX_MAX_VOLUME));
    // Plays the track once without looping, so that its end shows up in poll(), which moves the
    // list on.
    if (m->music) Mix_PlayMusic(m->music, 0);
}

void Playlist::trackEnded() {
    if (paths_.empty()) return;
    // With two tracks the index goes 0, 1, 0; with one it stays 0 and the track starts again.
    index_ = (index_ + 1) % paths_.size();
    startTrack();
}

void Playlist::play() {
    if (audio_) audio_->log_.logCall("music play");
    if (destroyed_ || !audio_ || paths_.empty()) return;
    if (playing_ && paused_) {
        // resume() writes its own log line, so playing a paused list logs "music play" and then
        // "music resume".
        resume();
        return;
    }
    if (playing_ && audio_->owner_ == this) return;
    playing_ = true;
    paused_ = false;
    startTrack();
}

void Playlist::pause() {
    if (audio_) audio_->log_.logCall("music pause");
    if (destroyed_ || !playing_ || paused_) return;
    paused_ = true;
    if (audio_ && audio_->open_ && audio_->owner_ == this) Mix_PauseMusic();
}

void Playlist::resume() {
    if (audio_) audio_->log_.logCall("music resume");
    if (destroyed_ || !playing_ || !paused_) return;
    paused_ = false;
    if (audio_ && audio_->open_ && audio_->owner_ == this) Mix_ResumeMusic();
}

void Playlist::stop() {
    if (audio_) audio_->log_.logCall("music stop");
    if (destroyed_) return;
    playing_ = paused_ = false;
    index_ = 0;
    if (audio_ && audio_->owner_ == this) {
        if (audio_->open_) Mix_HaltMusic();
        audio_->owner_ = nullptr;
    }
}

// Unlike stop(), this is final: destroyed_ makes later calls return after logging. Only the path
// list is emptied here; loaded tracks stay in Audio's cache.
void Playlist::destroy() {
    if (audio_) audio_->log_.logCall("music destroy");
    if (destroyed_) return;
    if (audio_ && audio_->owner_ == this) {
        if (audio_->open_) Mix_HaltMusic();
        audio_->owner_ = nullptr;
    }
    playing_ = paused_ = false;
    destroyed_ = true;
    paths_.clear();
}

} // namespace plat
