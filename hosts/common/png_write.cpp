/*
 * Encodes packed RGB rows, three bytes a pixel without padding, through libpng; the path version
 * opens the file and hands it to the other, which closes it on success and failure alike.
 */
#include "hosts/common/png_write.h"

#include <png.h>

#include <cstdio>

bool WritePng(const std::string& path, int w, int h, const uint8_t* rgb) {
  std::FILE* fp = std::fopen(path.c_str(), "wb");
  return fp && WritePng(fp, w, h, rgb);
}

bool WritePng(std::FILE* fp, int w, int h, const uint8_t* rgb) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back here, so a failure in a later call also ends in this
  // cleanup.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(fp);
    return false;
  }
  png_init_io(png, fp);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(rgb + size_t(y) * w * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(fp) == 0;
}
