# What each source folder may include, read from the "May depend on:" line of
# its README.md. Used at configure time for the per-library include roots and
# by the layer check (CheckLayers.cmake). See cmake/README.md for the line's
# form.

# The folders of a source tree that hold code, relative to it ("platform").
function(corvane_project_folders root out)
  file(GLOB entries RELATIVE ${root} LIST_DIRECTORIES true ${root}/*)
  set(folders "")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${root}/${entry} AND NOT entry MATCHES "^(\\.|build)" AND NOT entry STREQUAL "cmake"
       AND NOT entry STREQUAL "scripts")
      list(APPEND folders ${entry})
    endif()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Reads <root>/<folder>/README.md. Sets <prefix>_FOUND (the folder has the
# line), <prefix>_FOLDERS (allowed folders, each with a trailing "/"),
# <prefix>_LIBS (allowed outside libraries: Qt, SQLite, zlib, GoogleTest,
# Benchmark) and <prefix>_ANYTHING.
function(corvane_read_allowed root folder prefix)
  set(found FALSE)
  set(folders "")
  set(libs "")
  set(anything FALSE)
  set(readme ${root}/${folder}/README.md)
  if(EXISTS ${readme})
    file(STRINGS ${readme} lines REGEX "May depend on:")
    if(lines)
      set(found TRUE)
      list(GET lines 0 line)
      string(REGEX REPLACE "^.*May depend on:" "" list "${line}")
      # The list ends at the first full stop that ends a sentence.
      string(REGEX REPLACE "\\.( .*)?$" "" list "${list}")
      string(REGEX REPLACE "[,;()]" " " list "${list}")
      string(REGEX MATCHALL "[^ \t]+" words "${list}")
      corvane_project_folders(${root} tops)
      foreach(word IN LISTS words)
        string(REGEX REPLACE "\\.$" "" word "${word}")
        if(word STREQUAL "anything")
          set(anything TRUE)
        elseif(word MATCHES "^(Qt|SQLite|zlib|GoogleTest|Benchmark)$")
          list(APPEND libs ${word})
        elseif(word MATCHES "^[a-z][a-z0-9_]*/")
          string(REGEX REPLACE "/.*$" "" top "${word}")
          if(top IN_LIST tops)
            if(NOT word MATCHES "/$")
              string(APPEND word "/")
            endif()
            list(APPEND folders ${word})
          endif()
        endif()
      endforeach()
    endif()
  endif()
  set(${prefix}_FOUND ${found} PARENT_SCOPE)
  set(${prefix}_FOLDERS ${folders} PARENT_SCOPE)
  set(${prefix}_LIBS ${libs} PARENT_SCOPE)
  set(${prefix}_ANYTHING ${anything} PARENT_SCOPE)
endfunction()

# The folder whose README line governs <path> (a file or folder relative to
# root): the nearest folder, itself included, with the line; "" when none.
function(corvane_governing_folder root path out)
  set(folder "${path}")
  if(NOT IS_DIRECTORY ${root}/${folder})
    get_filename_component(folder "${folder}" DIRECTORY)
  endif()
  while(NOT folder STREQUAL "")
    corvane_read_allowed(${root} ${folder} rule)
    if(rule_FOUND)
      set(${out} ${folder} PARENT_SCOPE)
      return()
    endif()
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The folders whose headers code governed by <folder> can reach: the folder
# itself and, following the README lines, every folder it may include and
# every folder those may include in turn. Each entry has no trailing "/".
function(corvane_layer_closure root folder out)
  set(result "")
  set(pending ${folder})
  while(pending)
    list(POP_FRONT pending current)
    string(REGEX REPLACE "/$" "" current "${current}")
    if(current IN_LIST result OR NOT IS_DIRECTORY ${root}/${current})
      continue()
    endif()
    list(APPEND result ${current})
    # The rules of the folder itself (or of the folder governing it), and of
    # every folder below it that has rules of its own.
    corvane_governing_folder(${root} ${current} governing)
    file(GLOB_RECURSE below RELATIVE ${root} ${root}/${current}/README.md)
    set(ruled ${governing})
    foreach(readme IN LISTS below)
      get_filename_component(dir "${readme}" DIRECTORY)
      list(APPEND ruled ${dir})
    endforeach()
    foreach(dir IN LISTS ruled)
      if(NOT dir STREQUAL "")
        corvane_read_allowed(${root} ${dir} rule)
        list(APPEND pending ${rule_FOLDERS})
      endif()
    endforeach()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
