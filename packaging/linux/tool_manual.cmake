# Writes restart-tool's manual page from the tool's own help: the top-level
# --help, then each command's, so that the page always says what the
# installed tool does.
#   cmake -DTOOL=<restart-tool> -DVERSION=<version> -DOUT=<restart-tool.1> -P tool_manual.cmake

# `text` as roff text: backslashes and minus signs escaped, and a line that
# would start with a control character kept as text.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The help of `restart-tool <words> --help` as roff: a list of options and
# arguments becomes tagged paragraphs, every other line a paragraph. Its
# "Usage:" line is left out (the page has a SYNOPSIS).
function(help_as_roff words out)
  execute_process(COMMAND ${TOOL} ${words} --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TOOL} ${words} --help failed (${result})")
  endif()
  string(REPLACE ";" "\\;" help "${help}")
  string(REPLACE "\n" ";" lines "${help}")
  set(roff "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "" OR line MATCHES "^Usage: ")
      continue()
    endif()
    if(line MATCHES "^([A-Za-z][A-Za-z ]*):$")
      roff_text("${CMAKE_MATCH_1}" heading)
      string(APPEND roff ".PP\n\\fB${heading}:\\fR\n")
    elseif(line MATCHES "^  ([^ ].*[^ ])   *([^ ].*)$")
      roff_text("${CMAKE_MATCH_1}" tag)
      roff_text("${CMAKE_MATCH_2}" description)
      string(APPEND roff ".TP\n.B ${tag}\n${description}\n")
    elseif(line MATCHES "^  ([^ ]+)$")
      roff_text("${CMAKE_MATCH_1}" tag)
      string(APPEND roff ".TP\n.B ${tag}\n")
    elseif(NOT words STREQUAL "" AND line MATCHES "^Exit status: ")
      # The tool's footer, repeated by every command's help: once at the top is enough.
    else()
      string(STRIP "${line}" line)
      roff_text("${line}" paragraph)
      string(APPEND roff ".PP\n${paragraph}\n")
    endif()
  endforeach()
  set(${out} "${roff}" PARENT_SCOPE)
endfunction()

help_as_roff("" top_level)

# The commands, in the order of the tool's own list.
execute_process(COMMAND ${TOOL} --help OUTPUT_VARIABLE help)
string(REGEX MATCH "\nSubcommands:\n(  [^\n]*\n)+" listed "${help}")
string(REGEX MATCHALL "\n  [a-z]+" commands "${listed}")
list(TRANSFORM commands STRIP)

set(page ".TH RESTART-TOOL 1 \"\" \"Restart Reader ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\nrestart-tool \\- read, compare and edit restart files of the "
                   "soil\\-vegetation model\n")
string(APPEND page ".SH SYNOPSIS\n.B restart-tool\n.I COMMAND\n.RI [ OPTIONS ]\n.RI [ ARGUMENTS ]\n"
                   ".br\n.B restart-tool\n.RB [ \\-\\-help | \\-\\-version ]\n")
string(APPEND page ".SH DESCRIPTION\n${top_level}")
string(APPEND page ".SH COMMANDS\n")
foreach(command IN LISTS commands)
  help_as_roff("${command}" command_roff)
  string(APPEND page ".SS ${command}\n${command_roff}")
endforeach()
string(APPEND page ".SH SEE ALSO\n.BR restart-reader (1),\n/usr/share/doc/restart-reader/README.md\n")
file(WRITE ${OUT} "${page}")
