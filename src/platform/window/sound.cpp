// Sound on OpenAL Soft: one voice a sound, its whole file decoded when opened.
// OpenAL mixes on its own thread, so sounds go on while the game thread is busy or waiting.
//
// Each sound is idle, playing once or looping; OpenAL's source state and looping flag hold that.
//
// A voice plays its sound at the file's own level on a stereo and on a mono output alike, though
// the program cannot ask OpenAL which it has. The samples are held once, as a stereo buffer (a
// mono file in both channels), and played by two sources at half gain: one "direct", whose
// channels go to the output's left and right speakers as they are and are left out on an output
// without them, and one panned as usual, which on a stereo output also puts each channel on its
// own side and on a mono output sums them. So a stereo output gets the file's left and right, a
// mono output their mean. (A mono buffer instead would be panned to the centre, which on a stereo
// output costs each side about 4.5 dB.)
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <climits>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/core/decoders.h"
#include "platform/runtime.h"
#include "platform/window/window_runtime.h"

namespace {

ALCdevice* device = nullptr;
ALCcontext* context = nullptr;

constexpr ALsizei SOURCES = 2;  // direct, panned
constexpr ALfloat HALF = 0.5f;

struct Voice {
  ALuint buffer = 0;
  ALuint sources[SOURCES] = {};
};
std::vector<Voice> voices;  // handle h is voices[h - 1]
std::mutex voices_mutex;    // the game thread uses them; the end of the program may come from another thread

const Voice* voice_of(int32_t handle) {
  if (handle < 1 || handle > static_cast<int32_t>(voices.size())) return nullptr;  // 0 and strangers do nothing
  return &voices[handle - 1];
}

bool is_looping(const Voice& voice) {
  ALint state = 0;
  ALint looping = AL_FALSE;
  alGetSourcei(voice.sources[0], AL_SOURCE_STATE, &state);
  alGetSourcei(voice.sources[0], AL_LOOPING, &looping);
  return state == AL_PLAYING && looping == AL_TRUE;
}

void set_looping(const Voice& voice, bool looping) {
  for (const ALuint source : voice.sources) alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

// Starts both sources from their beginning, together; sources that are playing restart.
void start(const Voice& voice, bool looping) {
  set_looping(voice, looping);
  alSourcePlayv(SOURCES, voice.sources);
}

// The decoded sound as the stereo samples a voice holds: a mono file in both channels.
void make_stereo(rt::Sound& sound) {
  if (sound.channels == 2) return;
  std::vector<int16_t> both(sound.samples.size() * 2);
  for (size_t i = 0; i < sound.samples.size(); ++i) both[2 * i] = both[2 * i + 1] = sound.samples[i];
  sound.samples = std::move(both);
  sound.channels = 2;
}

void delete_voice(Voice& voice) {
  alDeleteSources(SOURCES, voice.sources);  // ignores names never made (0)
  alDeleteBuffers(1, &voice.buffer);
}

// A new voice holding the stereo samples; false, with nothing of it left, when OpenAL refuses.
bool make_voice(const rt::Sound& sound, Voice& voice) {
  if (sound.samples.size() > INT_MAX / sizeof(int16_t)) return false;  // beyond OpenAL's size type
  alGetError();
  alGenBuffers(1, &voice.buffer);
  if (alGetError() == AL_NO_ERROR) {
    alBufferData(voice.buffer, AL_FORMAT_STEREO16, sound.samples.data(),
                 static_cast<ALsizei>(sound.samples.size() * sizeof(int16_t)), sound.rate);
  }
  if (alGetError() == AL_NO_ERROR) alGenSources(SOURCES, voice.sources);
  if (alGetError() != AL_NO_ERROR) {
    delete_voice(voice);
    return false;
  }
  for (const ALuint source : voice.sources) {
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);  // centred on the listener
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_GAIN, HALF);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(voice.buffer));
  }
  alSourcei(voice.sources[0], AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  if (alGetError() != AL_NO_ERROR) {
    delete_voice(voice);
    return false;
  }
  return true;
}

}  // namespace

namespace win {

void open_audio() {
  device = alcOpenDevice(nullptr);
  if (device != nullptr) context = alcCreateContext(device, nullptr);
  if (context != nullptr && alcMakeContextCurrent(context) == ALC_TRUE) return;
  if (context != nullptr) alcDestroyContext(context);
  if (device != nullptr) alcCloseDevice(device);
  context = nullptr;
  device = nullptr;
  // Every sound will fail to open, and the game stops at its load-error screen: say why here.
  std::fprintf(stderr, "terravex: no audio output could be opened; to play without sound, start the game with "
                       "ALSOFT_DRIVERS=null in its environment\n");
}

void close_audio() {
  std::lock_guard lock(voices_mutex);
  if (context == nullptr) return;
  for (const Voice& voice : voices) alSourceStopv(SOURCES, voice.sources);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);  // the wave writer, for one, completes its file here
  context = nullptr;
  device = nullptr;
  voices.clear();
}

}  // namespace win

int32_t sound_open(const std::string& path) {
  {
    std::lock_guard lock(voices_mutex);
    if (context == nullptr) return 0;  // no audio output: no sound can be opened
  }
  rt::Sound sound;  // decoded without the lock: the end of the program need not wait for it
  if (!rt::load_ogg_vorbis(path, sound)) return 0;
  make_stereo(sound);
  std::lock_guard lock(voices_mutex);
  Voice voice;
  if (context == nullptr || !make_voice(sound, voice)) return 0;
  voices.push_back(voice);
  return static_cast<int32_t>(voices.size());
}

void sound_play(int32_t handle) {
  std::lock_guard lock(voices_mutex);
  const Voice* voice = voice_of(handle);
  if (voice == nullptr) return;
  if (is_looping(*voice)) {
    set_looping(*voice, false);  // ends after its current pass, not rewound
  } else {
    start(*voice, false);
  }
}

void sound_loop(int32_t handle) {
  std::lock_guard lock(voices_mutex);
  const Voice* voice = voice_of(handle);
  if (voice != nullptr && !is_looping(*voice)) start(*voice, true);
}

void sound_stop(int32_t handle) {
  std::lock_guard lock(voices_mutex);
  const Voice* voice = voice_of(handle);
  if (voice != nullptr) alSourceRewindv(SOURCES, voice->sources);  // stopped; the next start is from the beginning
}
