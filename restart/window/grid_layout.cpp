/*
 * Maps a grid row to its variable name through its value index.
 */
#include "restart/window/grid_layout.h"

#include <cstddef>

namespace restart {

std::string_view VariableNameOfRow(int row) {
  return kVariableNames[static_cast<std::size_t>(ValueOfRow(row))];
}

}  // namespace restart
