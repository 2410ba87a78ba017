include(${CMAKE_CURRENT_LIST_DIR}/CorvaneLayerRules.cmake)

# corvane_include_root(<target> <folder>)
# Gives the target the include root of a source folder: a directory in the
# build tree that shows, through symbolic links, only the folders the
# folder's README allows (followed through their own READMEs) and the folder
# itself, so "#include \"ui/dialog.h\"" resolves only where ui/ is allowed.
# Public, so the folder's programs and generated sources use it too.
function(corvane_include_root target folder)
  corvane_layer_closure(${PROJECT_SOURCE_DIR} ${folder} folders)
  # A folder whose parent is shown too needs no link of its own.
  set(links "")
  foreach(f IN LISTS folders)
    set(covered FALSE)
    foreach(other IN LISTS folders)
      if(f MATCHES "^${other}/")
        set(covered TRUE)
      endif()
    endforeach()
    if(NOT covered)
      list(APPEND links ${f})
    endif()
  endforeach()
  list(SORT links)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  set(stamp ${root}.links)
  set(previous "")
  if(EXISTS ${stamp})
    file(READ ${stamp} previous)
  endif()
  if(NOT previous STREQUAL "${links}" OR NOT EXISTS ${root})
    # Links only: removing the root never touches the folders they show.
    file(REMOVE_RECURSE ${root})
    foreach(f IN LISTS links)
      get_filename_component(parent "${root}/${f}" DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${f} ${root}/${f} SYMBOLIC)
    endforeach()
    file(MAKE_DIRECTORY ${root})
    file(WRITE ${stamp} "${links}")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# The standard headers nearly every source file includes, compiled once for
# all libraries instead of once per file: under the sanitizers parsing them
# costs about a second of each small file's compile. The first library
# (platform/) builds the header; the others reuse it, which needs the same
# compile options, so a library that wants a header of its own says OWN_PCH.
set(CORVANE_STD_PCH <algorithm> <array> <atomic> <cstdint> <cstdio> <cstdlib> <cstring>
    <functional> <map> <memory> <mutex> <optional> <string> <string_view> <vector>)
set(CORVANE_PCH_OWNER corvane_platform)

# corvane_library(<name> DEPENDS <targets...> [SUBFOLDERS <folders...>] [OWN_PCH])
# Builds every .cpp of the calling folder into one static library named
# corvane_<name>. Sources are globbed so that parallel work on one folder never
# collides in a hand-kept file list. SUBFOLDERS: folders below it that group
# its files by feature and belong to the same library (and the same README
# line of the layer check); a folder below with a CMakeLists.txt of its own is
# another library and is never named here. OWN_PCH: the library adds headers
# to a precompiled header of its own instead of reusing the shared one.
function(corvane_library name)
  cmake_parse_arguments(ARG "OWN_PCH" "" "DEPENDS;SUBFOLDERS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub IN LISTS ARG_SUBFOLDERS)
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${sub} OR EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt)
      message(FATAL_ERROR "corvane_library(${name}): ${sub} is not a subfolder of this library")
    endif()
    file(GLOB sub_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND sources ${sub_sources})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(sources)
    add_library(corvane_${name} STATIC ${sources})
    target_link_libraries(corvane_${name} PUBLIC ${ARG_DEPENDS})
    if(ARG_OWN_PCH OR corvane_${name} STREQUAL CORVANE_PCH_OWNER)
      target_precompile_headers(corvane_${name} PRIVATE ${CORVANE_STD_PCH})
    else()
      target_precompile_headers(corvane_${name} REUSE_FROM ${CORVANE_PCH_OWNER})
    endif()
  else()
    # A folder whose code has not been written yet still gives a target, so
    # the libraries above it link unchanged when it arrives.
    add_library(corvane_${name} INTERFACE)
    target_link_libraries(corvane_${name} INTERFACE ${ARG_DEPENDS})
  endif()
  corvane_include_root(corvane_${name} ${folder})
endfunction()

# corvane_test_code(<target>)
# Compile options of the test programs' own code. It is built without
# optimisation in every build, which halves its compile time under the
# sanitizers while they check it the same; the code under test keeps the
# build's own level, optimised as users get it. _FORTIFY_SOURCE needs the
# optimiser, so it goes with it. Every test target that uses GoogleTest reuses
# one precompiled header (GoogleTest's header alone costs two seconds a file),
# made by corvane_test_pch, which defines nothing of its own: GCC refuses a
# header made with a definition the reusing file lacks.
function(corvane_test_code target)
  target_compile_options(${target} PRIVATE -O0 -U_FORTIFY_SOURCE)
  if(CORVANE_SANITIZE)
    # UndefinedBehaviorSanitizer checks the code under test; on the tests'
    # own code it cost a quarter of their compile time.
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  if(target STREQUAL "corvane_test_pch")
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <chrono> <thread> ${CORVANE_STD_PCH})
  else()
    target_precompile_headers(${target} REUSE_FROM corvane_test_pch)
  endif()
endfunction()

# corvane_test_suite(<name> DEPENDS <targets...> [QT])
# One test binary per tested folder, from every *_test.cpp beside the call.
# Discovery happens when ctest runs, so a binary that needs a display or a
# simulated unit is never started during the build.
function(corvane_test_suite name)
  cmake_parse_arguments(ARG "QT" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  # Tests may include anything.
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR})
  if(ARG_QT)
    set(entry corvane_test_main_qt)  # makes the QApplication, offscreen unless told otherwise
  else()
    set(entry corvane_test_main)
  endif()
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPENDS} ${entry} GTest::gtest)
  corvane_test_code(${name}_tests)
  # The test mains set QT_QPA_PLATFORM and CORVANE_BIN_DIR themselves: an
  # ENVIRONMENT list would be split apart by gtest_discover_tests.
  gtest_discover_tests(${name}_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS ${name}_tests)
endfunction()

# corvane_fuzz_target(<name> SOURCE <file> CORPUS <dir> DEPENDS <targets...>)
# The source defines LLVMFuzzerTestOneInput. Every build replays the corpus
# through it as an ordinary test (<name>_replay); with CORVANE_FUZZ=ON and
# clang a libFuzzer binary <name>_fuzz is built as well, for long runs:
#   build/fuzz/bin/<name>_fuzz -max_total_time=300 <corpus dir>
function(corvane_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "DEPENDS" ${ARGN})
  add_executable(${name}_replay ${ARG_SOURCE})
  target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR})
  # The replaying main is the same for every target: built once.
  target_link_libraries(${name}_replay PRIVATE ${ARG_DEPENDS} corvane_fuzz_replay_main)
  add_test(NAME ${name}_corpus COMMAND ${name}_replay ${ARG_CORPUS})
  set_tests_properties(${name}_corpus PROPERTIES TIMEOUT 300)
  if(CORVANE_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${name}_fuzz ${ARG_SOURCE})
    target_include_directories(${name}_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzz PRIVATE ${ARG_DEPENDS})
  endif()
endfunction()

# corvane_layer_check_tests()
# The layer check as a test, and its own test against a small tree with known
# faults, so that a check that could no longer fail does not pass unseen.
function(corvane_layer_check_tests)
  add_test(NAME layer_check
    COMMAND ${CMAKE_COMMAND} -DCORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)
  add_test(NAME layer_check_finds_faults
    COMMAND ${CMAKE_COMMAND} -DCORVANE_FIXTURE_DIR=${CMAKE_BINARY_DIR}/layer_check_fixture
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayersSelfTest.cmake)
endfunction()
