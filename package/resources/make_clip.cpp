// Writes the module's clip SHOWAVI: an uncompressed AVI file of 31 frames of
// 145 by 5 pixels at 16 bits per pixel (RGB 5-5-5), 83,333 microseconds a
// frame, in which a light block sweeps from left to right over a dark bar.
// The build runs it and assembles the file into the module.
//   make_clip OUTPUT
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint32_t kFrames = 31;
constexpr std::uint32_t kWidth = 145;
constexpr std::uint32_t kHeight = 5;
constexpr std::uint16_t kBitsPerPixel = 16;
constexpr std::uint32_t kMicrosecondsPerFrame = 83333;
// Rows of a device-independent bitmap are padded to 4 bytes.
constexpr std::uint32_t kStride = (kWidth * kBitsPerPixel + 31) / 32 * 4;
constexpr std::uint32_t kFrameBytes = kStride * kHeight;
constexpr std::uint32_t kBlockWidth = 25;

constexpr std::uint32_t kAvifHasIndex = 0x10;
constexpr std::uint32_t kAviifKeyframe = 0x10;

// A RIFF file under construction: little-endian values, and chunks whose
// sizes are filled in when they are closed.
class Riff {
public:
    void u16(std::uint16_t v) {
        bytes_.push_back(static_cast<char>(v & 0xff));
        bytes_.push_back(static_cast<char>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v & 0xffff));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void fourcc(std::string_view f) { bytes_.insert(bytes_.end(), f.begin(), f.begin() + 4); }
    void raw(const std::vector<char>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

    // Opens a chunk (or a RIFF or LIST with its form type); returns where
    // its size goes.
    std::size_t open(std::string_view id, std::string_view form = {}) {
        fourcc(id);
        const std::size_t at = bytes_.size();
        u32(0);
        if (!form.empty()) fourcc(form);
        return at;
    }
    void close(std::size_t sizeAt) {
        const auto size = static_cast<std::uint32_t>(bytes_.size() - sizeAt - 4);
        for (int i = 0; i < 4; ++i)
            bytes_[sizeAt + i] = static_cast<char>((size >> (8 * i)) & 0xff);
        if (size % 2 != 0) bytes_.push_back(0);
    }
    [[nodiscard]] std::size_t size() const { return bytes_.size(); }
    [[nodiscard]] const std::vector<char>& bytes() const { return bytes_; }

private:
    std::vector<char> bytes_;
};

std::uint16_t rgb555(unsigned r, unsigned g, unsigned b) {
    return static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

std::vector<char> frame(std::uint32_t index) {
    const std::uint16_t bar = rgb555(64, 64, 64);
    const std::uint16_t block = rgb555(204, 91, 44);
    const std::uint32_t left = index * (kWidth - kBlockWidth) / (kFrames - 1);
    std::vector<char> out(kFrameBytes, 0);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::uint16_t c = (x >= left && x < left + kBlockWidth) ? block : bar;
            out[y * kStride + 2 * x] = static_cast<char>(c & 0xff);
            out[y * kStride + 2 * x + 1] = static_cast<char>(c >> 8);
        }
    }
    return out;
}

std::vector<char> clip() {
    Riff f;
    const std::size_t riff = f.open("RIFF", "AVI ");

    const std::size_t hdrl = f.open("LIST", "hdrl");
    const std::size_t avih = f.open("avih");
    f.u32(kMicrosecondsPerFrame);
    f.u32(static_cast<std::uint32_t>(std::uint64_t{kFrameBytes} * 1000000 / kMicrosecondsPerFrame));
    f.u32(0);  // padding granularity
    f.u32(kAvifHasIndex);
    f.u32(kFrames);
    f.u32(0);  // initial frames
    f.u32(1);  // streams
    f.u32(kFrameBytes);
    f.u32(kWidth);
    f.u32(kHeight);
    for (int i = 0; i < 4; ++i) f.u32(0);
    f.close(avih);

    const std::size_t strl = f.open("LIST", "strl");
    const std::size_t strh = f.open("strh");
    f.fourcc("vids");
    f.u32(0);                      // handler: none, the frames are plain bitmaps
    f.u32(0);                      // flags
    f.u16(0);                      // priority
    f.u16(0);                      // language
    f.u32(0);                      // initial frames
    f.u32(kMicrosecondsPerFrame);  // scale: rate / scale frames a second
    f.u32(1000000);                // rate
    f.u32(0);                      // start
    f.u32(kFrames);                // length
    f.u32(kFrameBytes);            // suggested buffer size
    f.u32(0xffffffff);             // quality: the default
    f.u32(0);                      // sample size: frames vary
    f.u16(0);
    f.u16(0);
    f.u16(static_cast<std::uint16_t>(kWidth));
    f.u16(static_cast<std::uint16_t>(kHeight));
    f.close(strh);
    const std::size_t strf = f.open("strf");  // the frames' bitmap header
    f.u32(40);
    f.u32(kWidth);
    f.u32(kHeight);  // positive: rows bottom-up
    f.u16(1);        // planes
    f.u16(kBitsPerPixel);
    f.u32(0);  // uncompressed
    f.u32(kFrameBytes);
    for (int i = 0; i < 4; ++i) f.u32(0);
    f.close(strf);
    f.close(strl);
    f.close(hdrl);

    // The frames, and the index of their offsets from the "movi" form type.
    const std::size_t movi = f.open("LIST", "movi");
    const std::size_t moviType = movi + 4;
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        offsets.push_back(static_cast<std::uint32_t>(f.size() - moviType));
        const std::size_t chunk = f.open("00db");
        f.raw(frame(i));
        f.close(chunk);
    }
    f.close(movi);
    const std::size_t idx1 = f.open("idx1");
    for (const std::uint32_t offset : offsets) {
        f.fourcc("00db");
        f.u32(kAviifKeyframe);
        f.u32(offset);
        f.u32(kFrameBytes);
    }
    f.close(idx1);

    f.close(riff);
    return f.bytes();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_clip OUTPUT\n");
        return 2;
    }
    const std::vector<char> bytes = clip();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_clip: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
