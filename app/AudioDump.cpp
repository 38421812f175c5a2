#include "app/AudioDump.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/services/Audio.h"

namespace rubble {
namespace {

constexpr int Channels = 2;
constexpr int BytesPerSample = 2;
constexpr long HeaderBytes = 44;

void PutLittle(unsigned char* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xff);
}

// The canonical 44-byte header of a PCM WAV file holding `dataBytes` of samples.
std::array<unsigned char, HeaderBytes> Header(int rate, uint32_t dataBytes) {
    std::array<unsigned char, HeaderBytes> h{};
    std::memcpy(&h[0], "RIFF", 4);
    PutLittle(&h[4], 36 + dataBytes, 4);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    PutLittle(&h[16], 16, 4);  // the format chunk's size
    PutLittle(&h[20], 1, 2);   // integer PCM
    PutLittle(&h[22], Channels, 2);
    PutLittle(&h[24], static_cast<uint32_t>(rate), 4);
    PutLittle(&h[28], static_cast<uint32_t>(rate * Channels * BytesPerSample), 4);
    PutLittle(&h[32], Channels * BytesPerSample, 2);
    PutLittle(&h[34], 8 * BytesPerSample, 2);
    std::memcpy(&h[36], "data", 4);
    PutLittle(&h[40], dataBytes, 4);
    return h;
}

double Dbfs(double amplitude) {
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -200.0;
}

double Round1(double v) {
    return std::round(v * 10.0) / 10.0;
}

}  // namespace

AudioDump::~AudioDump() {
    Close(nullptr);
}

bool AudioDump::Open(const std::string& path, int sampleRate, std::string* error) {
    Close(nullptr);
    _file = std::fopen(path.c_str(), "wb");
    if (!_file) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    _path = path;
    _rate = std::max(sampleRate, 1);
    // The audio cookbook's low-pass biquads with the Q of a fourth-order Butterworth's two poles.
    const double w0 = 2.0 * 3.14159265358979 * std::min(LowHz, 0.45 * _rate) / _rate;
    const double q[2] = {0.54119610, 1.30656296};
    for (int i = 0; i < 2; ++i) {
        const double alpha = std::sin(w0) / (2.0 * q[i]);
        const double a0 = 1.0 + alpha;
        Biquad& b = _lowPass[static_cast<size_t>(i)];
        b.b0 = b.b2 = (1.0 - std::cos(w0)) / 2.0 / a0;
        b.b1 = (1.0 - std::cos(w0)) / a0;
        b.a1 = -2.0 * std::cos(w0) / a0;
        b.a2 = (1.0 - alpha) / a0;
    }
    const auto header = Header(_rate, 0);
    _failed = std::fwrite(header.data(), 1, header.size(), _file) != header.size();
    return true;
}

void AudioDump::Advance(engine::AudioMixer& mixer, double seconds) {
    if (!_file || !(seconds > 0.0)) return;
    _owed += seconds * _rate;
    while (_owed >= 1.0) {
        const int frames = static_cast<int>(std::min<double>(_owed, BlockFrames));
        _owed -= frames;
        mixer.Render(_block.data(), frames);
        Measure(_block.data(), frames);
        for (int i = 0; i < Channels * frames; ++i)
            _pcm[static_cast<size_t>(i)] = static_cast<int16_t>(
                std::lround(std::clamp(_block[static_cast<size_t>(i)], -1.0f, 1.0f) * 32767.0f));
        const size_t count = static_cast<size_t>(Channels * frames);
        if (std::fwrite(_pcm.data(), sizeof(int16_t), count, _file) != count) _failed = true;
    }
}

void AudioDump::Measure(const float* samples, int frames) {
    const int64_t window = std::max<int64_t>(1, std::llround(WindowSeconds * _rate));
    for (int i = 0; i < frames; ++i) {
        double frameSquares = 0.0;
        for (int ch = 0; ch < Channels; ++ch) {
            const float s = samples[Channels * i + ch];
            const float a = std::fabs(s);
            _peak = std::max(_peak, a);
            if (a >= 1.0f) ++_clipped;
            frameSquares += static_cast<double>(s) * s;
            double low = s;
            for (int stage = 0; stage < 2; ++stage)
                low = _lowPass[static_cast<size_t>(stage)].Step(low, _lowState[ch][stage]);
            _lowSquares += low * low;
        }
        _sumSquares += frameSquares;
        _windowSquares += frameSquares;
        if (++_windowFrames == window) {
            const double mean = _windowSquares / static_cast<double>(Channels * window);
            _loudestWindow = std::max(_loudestWindow, mean);
            _quietestWindow = _quietestWindow < 0.0 ? mean : std::min(_quietestWindow, mean);
            _windowFrames = 0;
            _windowSquares = 0.0;
        }
    }
    _frames += frames;
}

bool AudioDump::Close(std::string* error) {
    if (!_file) return true;
    const int64_t dataBytes = _frames * Channels * BytesPerSample;
    if (dataBytes > INT32_MAX) _failed = true;  // past what a WAV header can say
    const auto header =
        Header(_rate, static_cast<uint32_t>(std::min<int64_t>(dataBytes, INT32_MAX)));
    if (std::fseek(_file, 0, SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, header.size(), _file) != header.size())
        _failed = true;
    if (std::fclose(_file) != 0) _failed = true;
    _file = nullptr;
    if (_failed && error) *error = _path + ": the sound could not be written in full";
    return !_failed;
}

nlohmann::json AudioDump::Levels(const engine::AudioMixer& mixer) const {
    nlohmann::json j;
    j["seconds"] = Round1(static_cast<double>(_frames) / _rate);
    j["peakDbfs"] = Round1(Dbfs(_peak));
    j["clippedSamples"] = _clipped;
    const double samples = static_cast<double>(std::max<int64_t>(1, _frames * Channels));
    j["rmsDbfs"] = Round1(Dbfs(std::sqrt(_sumSquares / samples)));
    j["loudestWindowRmsDbfs"] = Round1(Dbfs(std::sqrt(_loudestWindow)));
    j["quietestWindowRmsDbfs"] = Round1(Dbfs(std::sqrt(std::max(_quietestWindow, 0.0))));
    j["below150HzShare"] =
        _sumSquares > 0.0 ? std::round(_lowSquares / _sumSquares * 1000.0) / 1000.0 : 0.0;
    nlohmann::json plays = nlohmann::json::object();
    for (int i = 0; i < mixer.soundCount(); ++i) {
        const engine::SoundId id{i};
        plays[std::string(mixer.Name(id))] = mixer.Plays(id);
    }
    j["plays"] = plays;
    return j;
}

}  // namespace rubble
