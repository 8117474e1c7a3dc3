// How the runs of a picture keep apart: the colour, marker and line of run
// 0, 1, 2, ... in the Profiles window and in the Python module's plots
// alike. Plain data, for each toolkit to draw in its own terms.
//
// The colours are Okabe and Ito's, which stay apart for the common colour
// blindnesses, black first and the yellow, faint on white, last. Markers
// and lines cycle with lengths of their own (8 colours, 6 markers, 3
// lines), so that runs also keep apart in greyscale. A dashed line is not
// among them: the Profiles window keeps it for what was read under edits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace restart {

struct RunColour {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

enum class RunMarker { kCircle, kSquare, kTriangle, kDiamond, kStar, kPentagon };
enum class RunLine { kSolid, kDotted, kDashDotted };

inline constexpr std::array<RunColour, 8> kRunColours{{
    {0x00, 0x00, 0x00},  // black
    {0xE6, 0x9F, 0x00},  // orange
    {0x00, 0x72, 0xB2},  // blue
    {0xD5, 0x5E, 0x00},  // vermilion
    {0x56, 0xB4, 0xE9},  // sky blue
    {0x00, 0x9E, 0x73},  // bluish green
    {0xCC, 0x79, 0xA7},  // reddish purple
    {0xF0, 0xE4, 0x42},  // yellow
}};

inline constexpr std::array<RunMarker, 6> kRunMarkers{RunMarker::kCircle,  RunMarker::kSquare,
                                                      RunMarker::kTriangle, RunMarker::kDiamond,
                                                      RunMarker::kStar,    RunMarker::kPentagon};

inline constexpr std::array<RunLine, 3> kRunLines{RunLine::kSolid, RunLine::kDotted,
                                                  RunLine::kDashDotted};

// The style of run `run` (0 for the first).
struct RunStyle {
  RunColour colour;
  RunMarker marker;
  RunLine line;
};

constexpr RunStyle RunStyleOf(std::size_t run) {
  return {kRunColours[run % kRunColours.size()], kRunMarkers[run % kRunMarkers.size()],
          kRunLines[run % kRunLines.size()]};
}

// The names by which other toolkits are told a marker and a line:
// "circle", "square", "triangle", "diamond" (a square on its corner),
// "star", "pentagon"; "solid", "dotted", "dash-dotted".
constexpr std::string_view RunMarkerName(RunMarker marker) {
  switch (marker) {
    case RunMarker::kCircle:
      return "circle";
    case RunMarker::kSquare:
      return "square";
    case RunMarker::kTriangle:
      return "triangle";
    case RunMarker::kDiamond:
      return "diamond";
    case RunMarker::kStar:
      return "star";
    case RunMarker::kPentagon:
      return "pentagon";
  }
  return {};
}

constexpr std::string_view RunLineName(RunLine line) {
  switch (line) {
    case RunLine::kSolid:
      return "solid";
    case RunLine::kDotted:
      return "dotted";
    case RunLine::kDashDotted:
      return "dash-dotted";
  }
  return {};
}

}  // namespace restart
