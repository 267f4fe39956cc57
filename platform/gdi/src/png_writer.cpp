// PNG pictures of a canvas, written as an atomic file.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

#include "platform/canvas.h"
#include "platform/services/atomic_file.h"

namespace luma::gdi {

namespace {

// Encodes a canvas as PNG through libpng into an AtomicFile. WriteState ties the callbacks
// together: libpng hands it back to OnWrite as the target and to OnPngError as the place for the
// message. Errors leave libpng by a long jump into Encode, which cleans up and returns false, and
// WritePng commits the file only after a complete encode.
struct WriteState {
    AtomicFile* file = nullptr;
    std::string error;
};

// libpng requires that an error handler never returns, hence the jump to the setjmp in Encode. The
// first message is kept.
void OnPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    if (state && state->error.empty()) state->error = message ? message : "PNG encoder failure";
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    // png_error does not return; it ends up in OnPngError.
    if (!state->file->Write(data, length)) png_error(png, "write failed");
}

// Every write goes straight to the file: nothing is held back to flush.
void OnFlush(png_structp) {}

// Encodes into an open file; false with state.error on failure.
bool Encode(const Canvas& canvas, WriteState& state) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    if (!png) {
        state.error = "PNG encoder could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        state.error = "PNG encoder could not start";
        return false;
    }
    // Must come before any call that may fail from here on. Neither png nor info changes after it,
    // so both still hold their values when a jump lands here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &state, OnWrite, OnFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width),
                 static_cast<png_uint_32>(canvas.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Canvas rows are packed without padding: at width 100, row 2 starts at byte 600.
    const std::size_t stride = static_cast<std::size_t>(canvas.width) * 3;
    for (int y = 0; y < canvas.height; ++y)
        png_write_row(
            png, const_cast<png_bytep>(canvas.rgb.data() + static_cast<std::size_t>(y) * stride));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const Canvas& canvas, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    // Sizes are checked as positive before the casts, since a negative one would turn huge. A 4 by
    // 2 canvas must hold exactly 24 bytes.
    if (canvas.width <= 0 || canvas.height <= 0 ||
        canvas.rgb.size() !=
            static_cast<std::size_t>(canvas.width) * static_cast<std::size_t>(canvas.height) * 3)
        return fail("the picture is empty");
    if (path.empty()) return fail("no file name");
    SweepDeadTemporaries(path);
    AtomicFile file(path);
    WriteState state;
    state.file = &file;
    // The order matters: Commit runs only if the file opened and every row was encoded.
    if (file.Ok() && Encode(canvas, state) && file.Commit()) return true;
    return fail(file.Ok() ? state.error : std::strerror(file.ErrorNumber()));
}

}  // namespace luma::gdi
