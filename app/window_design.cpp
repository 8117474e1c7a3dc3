/*
 * Fills in the one design record that the main window is built from: the form's corner, client
 * size and caption, and each control's bounds, tab order, text and settings. All values are
 * constants fixed at compile time. The only value chosen by platform is the open dialog's file
 * pattern.
 */
#include "app/window_design.h"

#include "restart/window/grid_layout.h"
#include "restart/window/window_commands.h"

namespace window_design {

namespace {

// "*.*" offers every file on Windows; elsewhere it would hide names without a dot.
#ifdef _WIN32
constexpr std::string_view kAllFilesPattern = "*.*";
#else
// The filter label still reads "All files (*.*)" here; only the pattern the dialog applies
// differs.
constexpr std::string_view kAllFilesPattern = "*";
#endif

}  // namespace

// The grid's bottom edge, 80 + 632 = 712, is the lowest of all the controls. With auto_size on,
// the form aims for a 712-high client area instead of the designed 700. Tab order starts at the
// grid (0), then the read button, the write button and the edit box; the label and the dialog take
// no focus.
const WindowDesign kForm1Design = {
    .form1 = {.name = "Form1",
              .position = {1335, 133},
              .client_width = 351,
              .client_height = 700,
              .caption = "Restart Reader",
              .auto_size = true},
    .edit1 = {.name = "Edit1", .bounds = {0, 16, 351, 23}, .tab_order = 3, .text = restart::kNoFileName},
    .label1 = {.name = "Label1",
               .bounds = {528, 224, 90, 15},
               .caption = "Restart File name",
               .auto_size = true,
               .show_accel_char = true},
    .open_dialog1 = {.name = "OpenDialog1",
                     .title = "Open existing file",
                     .filter_label = "All files (*.*)",
                     .filter_pattern = kAllFilesPattern,
                     .multi_select = false,
                     .file_must_exist = false},
    .rest_select1 = {.name = "RestSelect1",
                     .bounds = {32, 48, 112, 25},
                     .tab_order = 1,
                     .caption = "Read Restart File",
                     .auto_size = true},
    .rest_select2 = {.name = "RestSelect2",
                     .bounds = {184, 48, 114, 25},
                     .tab_order = 2,
                     .caption = "Write Restart File",
                     .auto_size = true},
    .string_grid1 = {.name = "StringGrid1",
                     .bounds = {0, 80, 351, 632},
                     .tab_order = 0,
                     .col_count = restart::kGridColCount,
                     .row_count = restart::kGridRowCount,
                     .col_widths = {161, 177},
                     .row_height_sample = "Fj",
                     .row_height_padding = 7,
                     .flat = true,
                     .options = {GridOption::goFixedVertLine, GridOption::goFixedHorzLine,
                                 GridOption::goVertLine, GridOption::goHorzLine,
                                 GridOption::goRangeSelect, GridOption::goEditing,
                                 GridOption::goThumbTracking, GridOption::goSmoothScroll,
                                 GridOption::goRowHighlight},
                     .corner_text = "",
                     .value_header = "Content"},
};

}  // namespace window_design
