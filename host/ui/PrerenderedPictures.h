#pragma once

#include <cstddef>

namespace cs::host {

// A button picture rendered at build time (pictures/render_pictures.cpp):
// premultiplied ARGB pixels, width by height, for a logical size and ratio.
struct PrerenderedPicture {
    const char16_t* resource;  // ":/pictures/NAME.svg"
    int width, height;         // logical size
    double ratio;              // device pixels per logical pixel
    int pixelWidth, pixelHeight;
    const unsigned char* pixels;
};

extern const PrerenderedPicture kPrerenderedPictures[];
extern const std::size_t kPrerenderedPictureCount;

}  // namespace cs::host
