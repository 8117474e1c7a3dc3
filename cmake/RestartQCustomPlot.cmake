# restart::qcustomplot: QCustomPlot 2.1 for Qt 6, the widget the plots are
# drawn with, with the Qt Widgets and Qt Print Support it stands on (printing,
# and PDF through QPrinter).
#
# - Linux: Debian's libqcustomplot-dev (CMake package QCustomPlotQt6), a
#   shared library; the .deb then depends on libqcustomplot2.1-qt6 through
#   dpkg-shlibdeps.
# - Cross build for Windows: the static library that scripts/windows-qcustomplot
#   builds against the Qt for Windows, found through CMAKE_PREFIX_PATH, never
#   the build machine's own.
# - Native Windows: a QCustomPlotQt6 CMake package that find_package finds.
#
# Its package names Qt's targets without finding Qt, so Qt comes first.
if(TARGET restart::qcustomplot)
  return()
endif()

find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)
if(CMAKE_CROSSCOMPILING)
  find_package(QCustomPlotQt6 CONFIG REQUIRED NO_CMAKE_SYSTEM_PATH NO_SYSTEM_ENVIRONMENT_PATH
               NO_CMAKE_PACKAGE_REGISTRY NO_CMAKE_SYSTEM_PACKAGE_REGISTRY)
else()
  find_package(QCustomPlotQt6 CONFIG REQUIRED)
endif()
add_library(restart::qcustomplot INTERFACE IMPORTED)
target_link_libraries(restart::qcustomplot INTERFACE
  QCustomPlotQt6::QCustomPlotQt6 Qt6::Widgets Qt6::PrintSupport)
