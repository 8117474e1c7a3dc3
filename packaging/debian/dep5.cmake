# Reads what the packages' copyright files take from Debian's machine-readable
# (DEP-5) copyright files of the libraries compiled into the programs.

# restart_dep5_paragraphs(<file> <folder> <names> <paragraphs> <licences>):
# of the copyright file <file>, the Files paragraphs of the code under the
# upstream folder <folder> (e.g. include/toml++/) and of "*", with their
# patterns as Debian installs that code (/usr/include/toml++/...), into
# <paragraphs>; the stand-alone License paragraphs they name into
# <licences>, leaving out those whose names the list <names> holds, which
# gains the new ones. Stops the configuration where a name has no paragraph,
# or two different texts.
function(restart_dep5_paragraphs file folder names_var out_paragraphs out_licences)
  file(READ ${file} text)
  # Kept out of CMake's list syntax while the lines are walked.
  string(REPLACE ";" "@semicolon@" text "${text}")
  string(REPLACE "[" "@open@" text "${text}")
  string(REPLACE "]" "@close@" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  list(APPEND lines "")  # the last paragraph ends too

  # The paragraphs, each one variable; the Files ones in order.
  set(count 0)
  set(paragraph "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*$")
      string(APPEND paragraph "${line}\n")
      continue()
    endif()
    if(paragraph MATCHES "^License:[ \t]*([^\n]*[^ \t\n])")
      string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" key)
      set(licence_${key} "${paragraph}")
    elseif(paragraph MATCHES "^Files:")
      math(EXPR count "${count} + 1")
      set(files_${count} "${paragraph}")
    endif()
    set(paragraph "")
  endforeach()

  set(names ${${names_var}})
  set(paragraphs "")
  set(licences "")
  set(found_main FALSE)
  foreach(index RANGE 1 ${count})
    if(count EQUAL 0)
      break()
    endif()
    # The Files field runs to the next field.
    string(REGEX MATCH "^Files:([^\n]*\n([ \t][^\n]*\n)*)" field "${files_${index}}")
    string(LENGTH "${field}" field_length)
    string(SUBSTRING "${files_${index}}" ${field_length} -1 rest)
    string(REGEX REPLACE "^Files:" "" patterns "${field}")
    string(REGEX REPLACE "[ \t\n]+" ";" patterns "${patterns}")
    list(FILTER patterns EXCLUDE REGEX "^$")
    set(installed "")
    foreach(pattern IN LISTS patterns)
      if(pattern STREQUAL "*")
        list(APPEND installed "/usr/${folder}*")
        set(found_main TRUE)
      else()
        string(FIND "${pattern}" "${folder}" at)
        if(NOT at EQUAL 0)
          set(installed "")
          break()
        endif()
        list(APPEND installed "/usr/${pattern}")
      endif()
    endforeach()
    if(installed STREQUAL "")
      continue()
    endif()
    list(JOIN installed " " installed)
    string(APPEND paragraphs "\nFiles: ${installed}\n${rest}")
    # A short name alone: its text is a paragraph of its own.
    if(rest MATCHES "(^|\n)License:[ \t]*([^\n]*[^ \t\n])[ \t]*(\n[^ \t]|\n?$)")
      set(name "${CMAKE_MATCH_2}")
      string(MAKE_C_IDENTIFIER "${name}" key)
      if(NOT DEFINED licence_${key})
        message(FATAL_ERROR "${file} has no License paragraph for \"${name}\"")
      endif()
      if(NOT name IN_LIST names)
        list(APPEND names "${name}")
        set(restart_dep5_licence_${key} "${licence_${key}}" PARENT_SCOPE)
        string(APPEND licences "\n${licence_${key}}")
      elseif(DEFINED restart_dep5_licence_${key} AND
             NOT restart_dep5_licence_${key} STREQUAL licence_${key})
        message(FATAL_ERROR "two licences named \"${name}\" in one copyright file (${file})")
      endif()
    endif()
  endforeach()
  if(NOT found_main)
    message(FATAL_ERROR "${file} has no \"Files: *\" paragraph")
  endif()

  foreach(variable paragraphs licences)
    string(REPLACE "@semicolon@" ";" ${variable} "${${variable}}")
    string(REPLACE "@open@" "[" ${variable} "${${variable}}")
    string(REPLACE "@close@" "]" ${variable} "${${variable}}")
  endforeach()
  set(${names_var} ${names} PARENT_SCOPE)
  set(${out_paragraphs} "${paragraphs}" PARENT_SCOPE)
  set(${out_licences} "${licences}" PARENT_SCOPE)
endfunction()
