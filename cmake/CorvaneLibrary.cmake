# corvane_library(<name> DEPENDS <targets...>)
# Builds every .cpp of the calling folder into one static library named
# corvane_<name>. Sources are globbed so that parallel work on one folder never
# collides in a hand-kept file list.
function(corvane_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(corvane_${name} STATIC ${sources})
    target_include_directories(corvane_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(corvane_${name} PUBLIC ${ARG_DEPENDS})
  else()
    # A folder whose code has not been written yet still gives a target, so
    # the libraries above it link unchanged when it arrives.
    add_library(corvane_${name} INTERFACE)
    target_include_directories(corvane_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(corvane_${name} INTERFACE ${ARG_DEPENDS})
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
  if(ARG_QT)
    set(entry corvane_test_main_qt)  # makes the QApplication, offscreen unless told otherwise
  else()
    set(entry corvane_test_main)
  endif()
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPENDS} ${entry} GTest::gtest)
  # The test mains set QT_QPA_PLATFORM and CORVANE_BIN_DIR themselves: an
  # ENVIRONMENT list would be split apart by gtest_discover_tests.
  gtest_discover_tests(${name}_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# corvane_fuzz_target(<name> SOURCE <file> CORPUS <dir> DEPENDS <targets...>)
# The source defines LLVMFuzzerTestOneInput. Every build replays the corpus
# through it as an ordinary test (<name>_replay); with CORVANE_FUZZ=ON and
# clang a libFuzzer binary <name>_fuzz is built as well, for long runs:
#   build/fuzz/bin/<name>_fuzz -max_total_time=300 <corpus dir>
function(corvane_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "DEPENDS" ${ARGN})
  add_executable(${name}_replay ${ARG_SOURCE} ${PROJECT_SOURCE_DIR}/tests/support/main/fuzz_replay_main.cpp)
  target_link_libraries(${name}_replay PRIVATE ${ARG_DEPENDS})
  add_test(NAME ${name}_corpus COMMAND ${name}_replay ${ARG_CORPUS})
  set_tests_properties(${name}_corpus PROPERTIES TIMEOUT 300)
  if(CORVANE_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${name}_fuzz ${ARG_SOURCE})
    target_compile_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzz PRIVATE ${ARG_DEPENDS})
  endif()
endfunction()
