// What the editor's view saves of what it shows: screen shots (the next drawn frame as a numbered
// uncompressed TGA picture) and movie capture (the frames drawn while recording, at half the
// view's size, into a numbered AVI film at 25 frames per second). Both write into the shots folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/appkit/appkit_dialogs.h"
#include "platform/avi.h"

class GfxD3D;

// --- Screen shots ---

// Screen shots taken in this run count from here (0 at start).
extern int ScreenShotCounter;
// Makes the first "<folder>/photoNNN.tga" from number counter on that nothing has, new (never over
// anything, never through a link, never waiting: a number another editor took meanwhile passes
// on to the next); counter becomes its number and path its name. Null with the reason in why when
// it cannot be made.
std::FILE* studio_photo_create(const std::string& shotsFolder, int& counter, std::string& path, std::string* why);
// Writes the renderer's target as the next photo of the shots folder (path) and counts it; false
// when the picture cannot be written (named with the reason on standard error and in the log).
bool studio_save_screen_shot(GfxD3D& g, std::string& path);
// The message naming a photo that could not be written.
void studio_screen_shot_failed(const std::string& path);

// --- Movie frames ---

// The first "<folder>/movieNNN.avi" from number on where nothing has the film's name nor its
// temporary's ("movieNNN.avi.new": a film another editor is recording); number becomes that number.
// A temporary nobody records into (left by an editor that ended while recording) is removed and
// named on the way, and its number taken.
std::string studio_movie_path(const std::string& shotsFolder, int& number);
// A film frame is half the target's size in each direction (integer division).
inline int movie_frame_length(int targetLength) { return targetLength / 2; }
// A 5-6-5 pixel as 5-5-5: blue kept, the upper 11 bits shifted right by one (the lowest green bit
// is dropped).
inline uint16_t movie_pixel_555(uint16_t rgb565) {
    return static_cast<uint16_t>((rgb565 & 0x1F) | ((rgb565 >> 1) & 0x7FE0));
}
// Copies every second row and column of a picture (top row first, rows `pitch` bytes apart,
// bytesPerPixel 2, 3 or 4) into a stored film frame of (width / 2) x (height / 2) pixels: rows
// `stride` bytes apart, bottom row first, so the film stands upright. 16-bit pixels become 5-5-5.
void movie_half_frame(const uint8_t* source, uint32_t pitch, int width, int height, int bytesPerPixel,
                      uint32_t stride, std::vector<uint8_t>& out);
// The film position of a frame drawn elapsedMs after the start: 25 frames per second, truncated.
uint32_t movie_frame_position(int64_t elapsedMs);

// The compressor chooser: the compressors offered (uncompressed frames only) in a list; OK takes
// the chosen one, Cancel gives up the capture.
class CompressorDialog : public plat::appkit::Dialog {
public:
    static constexpr int kList = 1000;
    static constexpr const char* kUncompressed = "Full Frames (Uncompressed)";
    CompressorDialog();

protected:
    bool OnInitDialog() override;
};

// The capture (one for the program).
class MovieCapture {
public:
    // Starts recording the renderer's target into the next free film of the shots folder (a
    // number taken meanwhile by another editor's film passes to the next one); the
    // film's time starts when the compressor chooser has been closed with OK (the program
    // clock's ms). Every failure shows its message, leaves no file behind and returns false.
    bool Start(GfxD3D& g);
    // Ends the film and writes it under its name (a film that cannot be finished is named in a
    // message and left out). Nothing happens while not recording.
    void Stop();
    // Writes the presented frame at its real-time position. A failure shows its message and stops
    // the capture: false. A frame that cannot be written (a full disk) gives the film up: its
    // temporary file is removed and one message is shown.
    bool WriteFrame(GfxD3D& g, int64_t now);

    bool recording = false;
    std::string path;            // the film being written
    int frameWidth = 0, frameHeight = 0, bits = 0;
    int64_t startTime = 0;
    uint32_t framesWritten = 0;  // frames handed to the film (positions written, not counting gaps)

private:
    void Release();
    bool Fail(const std::string& message);
    plat::AviWriterPtr writer_;
    uint32_t stride_ = 0;
    std::vector<uint8_t> frame_;
};
MovieCapture& Movie();
