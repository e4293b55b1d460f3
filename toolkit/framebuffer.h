// The persistent image of a form: what the form shows, kept in memory and drawn into by the
// program, so that every backend only has to present it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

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
    // The same for a picture that never changes, named by `identity` (unique in the run, never
    // 0): a tick that clears and draws one such picture is remembered as those two steps, and
    // when the same steps made a frame before, its key is known without touching a pixel.
    void draw(std::shared_ptr<const Image> img, uint64_t identity, int32_t x, int32_t y,
              std::span<const Rect> clip, bool clipped);
    // Out of range gives the background of the last clear.
    [[nodiscard]] Pixel pixel(int32_t x, int32_t y) const;

    // The pixels, made from the steps remembered when they were not made yet.
    [[nodiscard]] const Image& image() const {
        if (pending_.active) materialize();
        return image_;
    }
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
    // Steps taken since the pixels were last made: a clear (or a resize) to `background`,
    // then at most one draw of a picture with an identity. The pixels are made from them
    // only when somebody reads them, or when a step of another kind comes.
    struct Pending {
        bool active = false;
        Pixel background = 0;
        std::shared_ptr<const Image> img;  // null: nothing drawn after the clear
        uint64_t identity = 0;
        int32_t x = 0;
        int32_t y = 0;
        bool clipped = false;
        std::vector<Rect> clip;
    };
    void restart(Pixel background);
    void materialize() const;
    [[nodiscard]] uint64_t pendingKey() const;
    // Whether drawing img at (x, y) through the clip would change any pixel.
    [[nodiscard]] bool touches(const Image& img, int64_t x, int64_t y, std::span<const Rect> clip,
                               bool clipped) const;
    // Copies the part of img that lies inside area (framebuffer coordinates).
    bool copy(const Image& img, int64_t x, int64_t y, int64_t left, int64_t top, int64_t right,
              int64_t bottom) const;

    mutable Image image_;
    mutable Pending pending_;
    // The key of each frame made by remembered steps, by a digest of the steps. Identities
    // are never reused in a run, so an entry stays true for as long as it is kept.
    std::unordered_map<uint64_t, uint64_t> stepKeys_;
    Pixel background_ = rgb(0, 0, 0);
    uint64_t generation_ = 0;
    uint64_t takenGeneration_ = 0;
    bool takenOnce_ = false;
    uint64_t takenKey_ = 0;
};

}  // namespace tk
