// The persistent image of a form: what the form shows, kept in memory and drawn into by the
// program, so that every backend only has to present it.
#pragma once

#include <cstdint>
#include <span>

#include "toolkit/types.h"

namespace tk {

class Framebuffer {
  public:
    // Gives the image a new size; its content is then the background of the last clear.
    void resize(int32_t w, int32_t h);
    void clear(Pixel background);
    // Copies img with its top-left corner at (x, y), changing only the pixels inside the clip
    // rectangles when clipped is true (an empty clip then draws nothing) and every pixel
    // under the picture otherwise. Whatever falls outside the image is cut off.
    void draw(const Image& img, int32_t x, int32_t y, std::span<const Rect> clip, bool clipped);
    // Out of range gives the background of the last clear.
    [[nodiscard]] Pixel pixel(int32_t x, int32_t y) const;

    [[nodiscard]] const Image& image() const { return image_; }
    [[nodiscard]] int32_t width() const { return image_.width; }
    [[nodiscard]] int32_t height() const { return image_.height; }
    // Bumps on every change of the pixels.
    [[nodiscard]] uint64_t generation() const { return generation_; }

    // The one check of "the same frame again", made for the backends when they present:
    // whether the image differs from the one this returned true for last (the first call:
    // always), remembering it if so. Frames are told apart by their key (frameKey). A still frame
    // of an animation, cleared and painted anew on every tick, is no new frame, and the screen is
    // not sent it again.
    bool takeNewFrame();
    // The content of the frame takeNewFrame last took, as a 64-bit key of its size and
    // pixels: equal frames have equal keys, so a backend can keep a frame it has shown
    // before (in the display server, say) and show it again by the key alone.
    [[nodiscard]] uint64_t frameKey() const { return takenKey_; }

  private:
    // Copies the part of img that lies inside area (framebuffer coordinates).
    bool copy(const Image& img, int64_t x, int64_t y, int64_t left, int64_t top, int64_t right,
              int64_t bottom);

    Image image_;
    Pixel background_ = rgb(0, 0, 0);
    uint64_t generation_ = 0;
    uint64_t takenGeneration_ = 0;
    bool takenOnce_ = false;
    uint64_t takenKey_ = 0;
};

}  // namespace tk
