// The design record of the main window: every position, size, tab order,
// text and setting of Form1 and its controls, as data in one place.
//
// Positions and sizes are in device-independent pixels at 96 pixels per
// inch; Qt's high-DPI scaling maps them to the monitor. TForm1 builds itself
// from this record and nothing else, and the record holds only what the
// window reads: settings the window always has (the frame is sizeable, the
// grid's one fixed row and column, a window that grows upward from its
// designed bottom edge) are the window's code, not data.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace window_design {

// Where a control sits in its window (or a window on its screen).
struct Bounds {
  int left;
  int top;
  int width;
  int height;
};

// A point on the desktop, in device pixels.
struct Position {
  int left;
  int top;
};

struct FormDesign {
  std::string_view name;
  Position position;  // the outer frame's corner on the desktop, unscaled
  int client_width;
  int client_height;
  std::string_view caption;
  bool auto_size;  // fit the client height to the lowest control
};

struct EditDesign {
  std::string_view name;
  Bounds bounds;
  int tab_order;
  std::string_view text;
};

struct ButtonDesign {
  std::string_view name;
  Bounds bounds;
  int tab_order;
  std::string_view caption;
  bool auto_size;  // size to the caption, keeping the left edge
};

struct LabelDesign {
  std::string_view name;
  Bounds bounds;
  std::string_view caption;
  bool auto_size;        // re-measured on one line when the caption changes
  bool show_accel_char;  // "&" marks the access key instead of showing
};

// The options of a string grid, named as the grid's users know them.
enum class GridOption : std::uint8_t {
  goFixedVertLine,
  goFixedHorzLine,
  goVertLine,
  goHorzLine,
  goRangeSelect,
  goRowSizing,
  goColSizing,
  goRowMoving,
  goColMoving,
  goEditing,
  goTabs,
  goRowSelect,
  goThumbTracking,
  goSmoothScroll,
  goRowHighlight,
};

class GridOptions {
 public:
  constexpr GridOptions(std::initializer_list<GridOption> options) {
    for (GridOption option : options) bits_ |= Bit(option);
  }
  constexpr bool Has(GridOption option) const { return (bits_ & Bit(option)) != 0; }
  constexpr bool operator==(const GridOptions&) const = default;

 private:
  static constexpr std::uint32_t Bit(GridOption option) {
    return std::uint32_t{1} << static_cast<unsigned>(option);
  }
  std::uint32_t bits_ = 0;
};

struct GridDesign {
  std::string_view name;
  Bounds bounds;
  int tab_order;
  int col_count;
  int row_count;
  std::array<int, 2> col_widths;  // name column, value column
  // Every row is as high as this sample text in the grid's font, plus padding.
  std::string_view row_height_sample;
  int row_height_padding;
  bool flat;
  GridOptions options;
  std::string_view corner_text;  // cell (0, 0)
  std::string_view value_header;  // cell (1, 0)
  // Column 0 of rows 1 to row_count - 1 holds restart::kVariableNames.
};

struct OpenDialogDesign {
  std::string_view name;
  std::string_view title;
  std::string_view filter_label;  // the one file type offered
  std::string_view filter_pattern;
  bool multi_select;
  bool file_must_exist;
};

// The whole window, with its controls in the order TForm1 declares them.
struct WindowDesign {
  FormDesign form1;
  EditDesign edit1;
  LabelDesign label1;
  OpenDialogDesign open_dialog1;
  ButtonDesign rest_select1;
  ButtonDesign rest_select2;
  GridDesign string_grid1;
};

extern const WindowDesign kForm1Design;

}  // namespace window_design
