# The layer check against a small tree with one fault of each kind: each must
# be reported, and the same tree without them must pass.
#   cmake -DCORVANE_FIXTURE_DIR=<scratch folder> -P cmake/CheckLayersSelfTest.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT CORVANE_FIXTURE_DIR)
  message(FATAL_ERROR "CORVANE_FIXTURE_DIR is not set")
endif()
set(tree ${CORVANE_FIXTURE_DIR})

function(put path text)
  file(WRITE ${tree}/${path} "${text}\n")
endfunction()

function(write_tree with_faults)
  file(REMOVE_RECURSE ${tree})
  put(platform/README.md "# platform\nMay depend on: the C++ and POSIX libraries only. Knows nothing of units.")
  put(platform/files.h "#include <string>")
  put(platform/clock.cpp "#include <ctime>\nlong Now() { return std::time(nullptr); }")
  put(ui/README.md "# ui\nMay depend on: platform/, Qt. Knows nothing of the system's own concepts.")
  put(ui/dialog.cpp "#include <QWidget>\n#include \"ui/dialog.h\"\n#include \"platform/files.h\"")
  put(configdb/README.md "# configdb\nMay depend on: platform/, SQLite.")
  put(configdb/db.cpp "#include <sqlite3.h>\n#include \"platform/files.h\"\n#include \"local.h\"")
  put(dialogs/README.md "# dialogs\nMay depend on: ui/, platform/, configdb/.")
  put(dialogs/box.cpp "#include \"ui/dialog.h\"\n#include \"configdb/db.h\"")
  put(devicelink/README.md "# devicelink\nMay depend on: platform/.")
  put(devicelink/link.cpp "#include \"devicelink/link.h\"\nstd::time_t when = 0;\nauto time = [](int s) { return s; };\nint t = time(0);")
  put(ioconfig/editor/README.md "# editor\nMay depend on: ui/, dialogs/, the other ioconfig/ libraries.")
  put(ioconfig/editor/tree.cpp "#include \"ioconfig/jobs/job.h\"\n#include \"dialogs/box.h\"")
  # A library's feature subfolders are part of it: they reach each other and
  # what the library's line allows.
  put(ioconfig/editor/window/dlg.cpp "#include \"ioconfig/editor/tree/menu.h\"\n#include \"dialogs/box.h\"")
  put(configdb/rows/README.md "# rows\nWhat a row of the catalogue holds.")
  put(configdb/rows/rows.cpp "#include <sqlite3.h>\n#include \"configdb/db.h\"")
  put(ioconfig/jobs/README.md "# jobs\nMay depend on: configdb/, platform/, route/.")
  put(route/README.md "# route\nMay depend on: platform/.")
  put(route/dialog/README.md "# dialog\nMay depend on: route/, ui/, platform/.")
  put(route/dialog/dlg.cpp "#include \"route/plan.h\"\n#include \"ui/dialog.h\"")
  put(tools/README.md "# tools\nConsole programs.")
  put(tools/logcsv/README.md "# logcsv\nA console program. May depend on: platform/ only.")
  put(tools/logcsv/main.cpp "#include \"tools/logcsv/convert.h\"\n#include \"platform/files.h\"")
  put(tests/README.md "# tests\nMay depend on: anything.")
  put(tests/x_test.cpp "#include <gtest/gtest.h>\n#include <QWidget>\n#include \"app/main.h\"")
  if(with_faults)
    put(platform/bad.cpp "#include \"ui/dialog.h\"")                      # platform reaching ui/
    put(configdb/widget.cpp "#include <QString>")                        # Qt in a logic folder
    put(tools/logcsv/other.cpp "#include \"tools/slaveload/image.h\"")   # a tool beyond platform/
    put(devicelink/README.md "# devicelink\nMay depend on: platform/, ui/.")  # a logic line allowing ui/
    put(ioconfig/jobs/progress.cpp "#include \"dialogs/box.h\"")        # not on the jobs line
    put(misc/orphan.cpp "#include \"platform/files.h\"")                # no README governs it
    put(ioconfig/jobs/route_use.cpp "#include \"route/dialog/dlg.h\"") # a dialog folder below route/
    # The wall clock read past the injectable clock, two ways in one file.
    put(ioconfig/jobs/stamp.cpp "#include <ctime>\n#include <chrono>\nlong Stamp() {\n  return std::time(nullptr);\n}\nauto at = std::chrono::system_clock::now();")
    put(ui/shown.cpp "#include <QDateTime>\nauto shown = QDateTime::currentDateTime();")
    # The rules of a logic library hold in its subfolders too.
    put(ioconfig/jobs/steps/run.cpp "#include <QString>")              # Qt in a logic subfolder
    put(configdb/cache/README.md "# cache\nMay depend on: platform/, Qt.")  # a logic subfolder's line allowing Qt
    put(sysdef/README.md "# sysdef\nMay depend on: platform/, ioconfig/editor/tree/.")  # a dialog subfolder
  endif()
endfunction()

function(run_check out_result out_output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DCORVANE_SOURCE_DIR=${tree} -P ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

write_tree(FALSE)
run_check(result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the clean tree was refused:\n${output}")
endif()

write_tree(TRUE)
run_check(result output)
if(result EQUAL 0)
  message(FATAL_ERROR "the tree with faults passed:\n${output}")
endif()
set(expected
    "platform/bad.cpp: includes \"ui/dialog.h\""
    "configdb/widget.cpp: includes <QString> (Qt)"
    "tools/logcsv/other.cpp: includes \"tools/slaveload/image.h\""
    "devicelink/README.md: a logic folder may not depend on ui/"
    "ioconfig/jobs/progress.cpp: includes \"dialogs/box.h\""
    "misc/orphan.cpp: no README.md"
    "ioconfig/jobs/route_use.cpp: includes \"route/dialog/dlg.h\""
    "ioconfig/jobs/stamp.cpp:4: reads the wall clock directly (std::time)"
    "ioconfig/jobs/stamp.cpp:6: reads the wall clock directly (system_clock)"
    "ui/shown.cpp:2: reads the wall clock directly (QDateTime::currentDateTime)"
    "ioconfig/jobs/steps/run.cpp: includes <QString> (Qt)"
    "configdb/cache/README.md: a logic folder may not depend on Qt"
    "sysdef/README.md: a logic folder may not depend on ioconfig/editor/tree/")
set(missed "")
foreach(text IN LISTS expected)
  string(FIND "${output}" "${text}" at)
  if(at LESS 0)
    list(APPEND missed "${text}")
  endif()
endforeach()
string(REGEX MATCHALL "LAYER VIOLATION" reported "${output}")
list(LENGTH reported count)
list(LENGTH expected wanted)
if(missed OR NOT count EQUAL wanted)
  message(FATAL_ERROR "expected ${wanted} violations, got ${count}; not reported: ${missed}\n${output}")
endif()
file(REMOVE_RECURSE ${tree})
message(STATUS "The layer check found every planted fault")
