// Sound on OpenAL Soft: one source a sound, its whole file decoded when opened.
// OpenAL mixes on its own thread, so sounds go on while the game thread is busy or waiting.
//
// Each sound is idle, playing once or looping; OpenAL's source state and looping flag hold that.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <climits>
#include <mutex>
#include <vector>

#include "platform/core/decoders.h"
#include "platform/runtime.h"
#include "platform/window/window_runtime.h"

namespace {

ALCdevice* device = nullptr;
ALCcontext* context = nullptr;

struct Voice {
  ALuint source = 0;
  ALuint buffer = 0;
};
std::vector<Voice> voices;  // handle h is voices[h - 1]
std::mutex voices_mutex;    // the game thread uses them; the end of the program may come from the window thread

const Voice* voice_of(int32_t handle) {
  if (handle < 1 || handle > static_cast<int32_t>(voices.size())) return nullptr;  // 0 and strangers do nothing
  return &voices[handle - 1];
}

bool is_looping(ALuint source) {
  ALint state = 0;
  ALint looping = AL_FALSE;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  alGetSourcei(source, AL_LOOPING, &looping);
  return state == AL_PLAYING && looping == AL_TRUE;
}

// Starts the source from its beginning; a source that is playing restarts.
void start(ALuint source, bool looping) {
  alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  alSourcePlay(source);
}

// Whether sounds can be played "direct": each channel of a buffer goes to the output channel of
// the same name at full level, and a channel the output lacks is left out. Set when audio opens.
bool direct_channels = false;

// The channels of a 5.1 buffer, in OpenAL's order.
constexpr int SURROUND_CHANNELS = 6;
constexpr int FRONT_LEFT = 0;
constexpr int FRONT_RIGHT = 1;
constexpr int CENTRE = 2;

// The sound in the front-left, front-right and centre channels of a 5.1 buffer, the others
// silent; a two-channel file keeps its sides and has their mean in the centre. Played direct, a
// stereo output sounds the sides and a mono output (whose one channel is the centre) the centre,
// each at the file's own level. A mono buffer would be panned to the centre instead, which on a
// stereo output costs each side about 4.5 dB.
std::vector<short> front_channels(const short* samples, int frames, int channels) {
  std::vector<short> surround(static_cast<size_t>(frames) * SURROUND_CHANNELS, 0);
  for (size_t i = 0; i < static_cast<size_t>(frames); ++i) {
    const short left = samples[i * channels];
    const short right = samples[i * channels + channels - 1];
    short* out = &surround[i * SURROUND_CHANNELS];
    out[FRONT_LEFT] = left;
    out[FRONT_RIGHT] = right;
    out[CENTRE] = static_cast<short>((left + right) / 2);
  }
  return surround;
}

// Fills the buffer with the decoded samples; false when they would not fit OpenAL's size type.
bool fill_buffer(ALuint buffer, const short* samples, int frames, int channels, int rate) {
  const int stored = direct_channels ? SURROUND_CHANNELS : channels;
  if (frames > INT_MAX / (stored * static_cast<int>(sizeof(short)))) return false;
  const ALsizei bytes = frames * stored * static_cast<ALsizei>(sizeof(short));
  if (!direct_channels) {
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples, bytes, rate);
    return true;
  }
  const std::vector<short> surround = front_channels(samples, frames, channels);
  alBufferData(buffer, AL_FORMAT_51CHN16, surround.data(), bytes, rate);
  return true;
}

// A new voice holding the decoded samples; false when OpenAL refuses.
bool make_voice(const short* samples, int frames, int channels, int rate, Voice& voice) {
  alGetError();
  alGenBuffers(1, &voice.buffer);
  if (alGetError() != AL_NO_ERROR) return false;
  if (!fill_buffer(voice.buffer, samples, frames, channels, rate) || alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &voice.buffer);
    return false;
  }
  alGenSources(1, &voice.source);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &voice.buffer);
    return false;
  }
  // Centred on the listener at the file's own level. AL_TRUE drops the channels the output lacks;
  // remixing them into the others instead (AL_SOFT_direct_channels_remix) would add the centre to
  // both sides of a stereo output.
  alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(voice.source, AL_POSITION, 0, 0, 0);
  if (direct_channels) alSourcei(voice.source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(voice.buffer));
  return alGetError() == AL_NO_ERROR;
}

}  // namespace

namespace win {

void open_audio() {
  device = alcOpenDevice(nullptr);
  if (device == nullptr) return;
  context = alcCreateContext(device, nullptr);
  if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
    if (context != nullptr) alcDestroyContext(context);
    context = nullptr;
    alcCloseDevice(device);
    device = nullptr;
    return;
  }
  direct_channels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE &&
                    alIsExtensionPresent("AL_EXT_MCFORMATS") == AL_TRUE;
}

void close_audio() {
  std::lock_guard lock(voices_mutex);
  if (context == nullptr) return;
  for (const Voice& voice : voices) alSourceStop(voice.source);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);  // the wave writer, for one, completes its file here
  context = nullptr;
  device = nullptr;
  voices.clear();
}

}  // namespace win

int32_t sound_open(const std::string& path) {
  std::lock_guard lock(voices_mutex);
  if (context == nullptr) return 0;  // no audio output: no sound can be opened
  rt::Sound sound;
  Voice voice;
  if (!rt::load_ogg_vorbis(path, sound) ||
      !make_voice(sound.samples.data(), sound.frames(), sound.channels, sound.rate, voice)) {
    return 0;
  }
  voices.push_back(voice);
  return static_cast<int32_t>(voices.size());
}

void sound_play(int32_t handle) {
  std::lock_guard lock(voices_mutex);
  const Voice* voice = voice_of(handle);
  if (voice == nullptr) return;
  if (is_looping(voice->source)) {
    alSourcei(voice->source, AL_LOOPING, AL_FALSE);  // ends after its current pass, not rewound
  } else {
    start(voice->source, false);
  }
}

void sound_loop(int32_t handle) {
  std::lock_guard lock(voices_mutex);
  const Voice* voice = voice_of(handle);
  if (voice != nullptr && !is_looping(voice->source)) start(voice->source, true);
}

void sound_stop(int32_t handle) {
  std::lock_guard lock(voices_mutex);
  const Voice* voice = voice_of(handle);
  if (voice != nullptr) alSourceRewind(voice->source);  // stopped, and the next start is from the beginning
}
