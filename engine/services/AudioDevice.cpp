// The audio output: SDL's audio subsystem only (never video), driving the process-wide mixer
// from SDL's audio thread.
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "engine/core/ProcessState.h"
#include "engine/services/Audio.h"

namespace engine::Audio {

namespace {
// About 10 ms at 48 kHz: short enough that a hit is heard with the frame it happened in.
constexpr Uint16 DeviceFrames = 512;

#ifndef __EMSCRIPTEN__
// Holds stderr on /dev/null while it lives.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        _saved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (_saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (_saved < 0) return;
        std::fflush(stderr);
        ::dup2(_saved, STDERR_FILENO);
        ::close(_saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int _saved = -1;
};
#else
struct QuietStderr {};  // the web's audio says nothing of its own
#endif

SDL_AudioDeviceID& Device() {
    static SDL_AudioDeviceID device = 0;
    return device;
}

void Callback(void* mixer, Uint8* stream, int bytes) {
    static_cast<AudioMixer*>(mixer)->Render(reinterpret_cast<float*>(stream),
                                            bytes / static_cast<int>(2 * sizeof(float)));
}
}  // namespace

AudioMixer& Mixer() {
    // The mixer cannot be assigned afresh (its queue is shared with the device's thread), so a
    // process reset closes the device and clears it instead.
    static AudioMixer* const mixer = [] {
        static AudioMixer instance;
        ProcessState::AddReset([] { Reset(); });
        return &instance;
    }();
    return *mixer;
}

bool OpenDevice(std::string* why) {
    if (Device() != 0) return true;
    // The sound libraries under SDL print several lines of their own when there is no sound
    // card; the caller says it once, in its own words.
    [[maybe_unused]] QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (why) *why = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = Mixer().sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = DeviceFrames;
    want.callback = Callback;
    want.userdata = &Mixer();
    // No changes allowed: SDL converts to whatever the hardware takes, so the mixer always
    // renders stereo float at its own rate.
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        if (why) *why = std::string("no audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The device starts paused, so the callback cannot run before the mixer knows.
    Mixer().SetRenderedElsewhere(true);
    Device() = device;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void CloseDevice() {
    if (Device() == 0) return;
    SDL_CloseAudioDevice(Device());  // returns once the callback has finished
    Device() = 0;
    Mixer().SetRenderedElsewhere(false);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool DeviceOpen() {
    return Device() != 0;
}

void Reset() {
    CloseDevice();
    Mixer().Clear();
}

}  // namespace engine::Audio
