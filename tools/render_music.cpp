// Renders the start of a module to a mono WAV file with a channel mix, the way
// the game's screens set it (volumes 0..255 for channels 1 to 4).
//   render_music MODULE OUTPUT_WAV SECONDS V1 V2 V3 V4
#include <xmp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void PutLe(std::FILE* fp, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(int(v >> (8 * i)) & 0xFF, fp);
}

bool WriteWav(const char* path, const std::vector<int16_t>& samples, int rate) {
  std::FILE* fp = std::fopen(path, "wb");
  if (!fp) return false;
  uint32_t data = uint32_t(samples.size() * 2);
  std::fputs("RIFF", fp), PutLe(fp, 36 + data, 4), std::fputs("WAVEfmt ", fp);
  PutLe(fp, 16, 4), PutLe(fp, 1, 2), PutLe(fp, 1, 2), PutLe(fp, rate, 4), PutLe(fp, rate * 2, 4);
  PutLe(fp, 2, 2), PutLe(fp, 16, 2), std::fputs("data", fp), PutLe(fp, data, 4);
  for (int16_t s : samples) PutLe(fp, uint16_t(s), 2);
  return std::fclose(fp) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: render_music MODULE OUTPUT_WAV SECONDS V1 V2 V3 V4\n");
    return 2;
  }
  const int rate = 44100;
  xmp_context ctx = xmp_create_context();
  if (xmp_load_module(ctx, argv[1]) != 0 || xmp_start_player(ctx, rate, XMP_FORMAT_MONO) != 0) {
    std::fprintf(stderr, "render_music: cannot play %s\n", argv[1]);
    return 1;
  }
  // The channel's own volume times the mix value / 256, as the game's player hears it.
  for (int ch = 0; ch < 4; ++ch) xmp_channel_vol(ctx, ch, std::atoi(argv[4 + ch]) * 100 / 255);
  std::vector<int16_t> out;
  const size_t wanted = size_t(std::atof(argv[3]) * rate);
  xmp_frame_info fi;
  while (out.size() < wanted && xmp_play_frame(ctx) == 0) {
    xmp_get_frame_info(ctx, &fi);
    const int16_t* s = static_cast<const int16_t*>(fi.buffer);
    out.insert(out.end(), s, s + fi.buffer_size / 2);
  }
  out.resize(std::min(out.size(), wanted));
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  return WriteWav(argv[2], out, rate) ? 0 : 1;
}
