// Renders the start of a module to a mono WAV file with a channel mix, the way
// the game's screens set it (volumes 0..255 for channels 1 to 4), through the
// game's own sound renderer at the game's mixing rate.
//   render_music MODULE OUTPUT_WAV SECONDS V1 V2 V3 V4
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hosts/common/wav_write.h"
#include "audio/sound_mixer.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: render_music MODULE OUTPUT_WAV SECONDS V1 V2 V3 V4\n");
    return 2;
  }
  constexpr int Rate = 44100, ModuleRate = 14000;
  SoundMixer mixer(Rate);
  mixer.MusicStart(argv[1], ModuleRate);
  if (!mixer.MusicPlaying()) {
    std::fprintf(stderr, "render_music: cannot play %s\n", argv[1]);
    return 1;
  }
  uint8_t mix[4];
  for (int ch = 0; ch < 4; ++ch) mix[ch] = uint8_t(std::atoi(argv[4 + ch]));
  mixer.MusicVolumes(mix);
  std::vector<int16_t> out;
  mixer.RenderTo(uint64_t(std::atof(argv[3]) * Rate), out);
  WavWriter wav;
  if (!wav.Open(argv[2], Rate)) return 1;
  wav.Write(out.data(), out.size());
  return wav.Close() ? 0 : 1;
}
