# Installs the build tree into a fresh prefix, as `make install` does, and
# checks what a desktop then finds there: the program, its desktop entry
# and the restart file type that leads a file manager to it.
#   cmake -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch folder> -P install_check.cmake

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

set(program ${prefix}/bin/restart-reader)
set(entry ${prefix}/share/applications/restart-reader.desktop)
set(type ${prefix}/share/mime/packages/application-x-restart-file.xml)
# Beside them: the tool, the icon the entry names (drawn, and rendered where
# rsvg-convert is there), the manual pages and the completion.
set(companions ${prefix}/bin/restart-tool
    ${prefix}/share/icons/hicolor/scalable/apps/restart-reader.svg
    ${prefix}/share/man/man1/restart-tool.1.gz
    ${prefix}/share/bash-completion/completions/restart-tool)
find_program(rsvg_convert rsvg-convert)
if(rsvg_convert)
  list(APPEND companions ${prefix}/share/icons/hicolor/48x48/apps/restart-reader.png)
endif()
foreach(file IN ITEMS ${program} ${entry} ${type} ${companions})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "not installed: ${file}\n${output}")
  endif()
endforeach()

set(failures "")
# Appends `why` unless `actual` is `expected`.
function(expect_equal actual expected why)
  if(NOT actual STREQUAL expected)
    set(failures "${failures}\n  ${why}: '${actual}', not '${expected}'" PARENT_SCOPE)
  endif()
endfunction()

# The first line of `file` that begins with the pattern `start`, whole (""
# when none). Read as text, not as a list, so that a ";" stays as it is.
function(line_of file start out)
  file(READ ${file} text)
  string(REGEX MATCH "(^|\n)${start}[^\n]*" line "${text}")
  string(STRIP "${line}" line)
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# The installed program runs: with no display it says so and ends with 217.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        --unset=QT_QPA_PLATFORM ${program}
                RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
expect_equal("${result}:${said}"
             "217:restart-reader: no display found: neither DISPLAY nor WAYLAND_DISPLAY is set\n"
             "the installed program, started without a display")

# A file manager runs the program on the file, by the name it is installed
# under, and offers it for restart files alone, not for every binary file.
line_of(${entry} "Exec=" exec)
expect_equal("${exec}" "Exec=restart-reader %f" "the entry's command")
line_of(${entry} "Icon=" icon)
expect_equal("${icon}" "Icon=restart-reader" "the entry's icon")
line_of(${entry} "MimeType=" types)
expect_equal("${types}" "MimeType=application/x-restart-file;" "the entry's types")

find_program(validate desktop-file-validate)
if(validate)
  execute_process(COMMAND ${validate} ${entry} RESULT_VARIABLE result OUTPUT_VARIABLE said
                  ERROR_VARIABLE said)
  expect_equal("${result}:${said}" "0:" "desktop-file-validate")
endif()

# Installed in place (no DESTDIR), the desktop's databases know the type, its
# file names and its program at once.
find_program(update_mime update-mime-database)
if(update_mime)
  line_of(${prefix}/share/mime/globs2 "[0-9]+:application/x-restart-file:" globs)
  expect_equal("${globs}" "50:application/x-restart-file:*.rst" "the MIME database's globs")
else()
  file(READ ${type} declared)
  if(NOT declared MATCHES "<glob pattern=\"\\*\\.rst\"/>")
    string(APPEND failures "\n  the MIME package has no *.rst glob")
  endif()
endif()
find_program(update_desktop update-desktop-database)
if(update_desktop)
  line_of(${prefix}/share/applications/mimeinfo.cache "application/x-restart-file=" handlers)
  expect_equal("${handlers}" "application/x-restart-file=restart-reader.desktop;"
               "the desktop database's programs for the type")
endif()

# The Profiles window's drawing code, where the build has it, where the
# program looks for it: lib/restart-reader beside bin.
if(EXISTS ${BUILD_DIR}/app/restart-profiles.so)
  file(GLOB_RECURSE modules ${prefix}/*/restart-profiles.so)
  list(LENGTH modules module_count)
  expect_equal("${module_count}" "1" "installed drawing modules")
  if(module_count EQUAL 1)
    get_filename_component(module_folder ${modules} DIRECTORY)
    get_filename_component(module_folder_name ${module_folder} NAME)
    expect_equal("${module_folder_name}" "restart-reader" "the drawing module's folder")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "installed, but:${failures}")
endif()
message(STATUS "installed and found as a desktop would, under ${prefix}")
