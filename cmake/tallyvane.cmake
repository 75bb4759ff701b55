# Small helpers shared by every folder's CMakeLists.txt.

# tv_library(NAME SOURCES... [DEPS libs...]): one static library per folder.
function(tv_library name)
  cmake_parse_arguments(TV "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${TV_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${TV_DEPS})
endfunction()

# tv_test(NAME SOURCES... [DEPS libs...] [LABELS ...]): one GoogleTest binary,
# its cases registered with CTest one by one.
function(tv_test name)
  cmake_parse_arguments(TV "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${TV_SOURCES})
  target_link_libraries(${name} PRIVATE ${TV_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    TV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Test files compile fastest unoptimised, in every build (the optimiser
  # is a third of their compile time); the code they test keeps the
  # build's own optimisation.
  target_compile_options(${name} PRIVATE -O0)
  # Integration tests play whole sessions, the longest tests: they start
  # before the quick ones (COST), so that none of them is left to run alone
  # at the end of a parallel run.
  set(properties LABELS "${TV_LABELS}")
  if("integration" IN_LIST TV_LABELS)
    list(APPEND properties COST 10)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  if("threads" IN_LIST TV_LABELS)
    set_property(GLOBAL APPEND PROPERTY TV_THREAD_TESTS ${name})
  endif()
endfunction()

include(GoogleTest)

# tv_fuzzer(NAME SOURCES... [DEPS libs...]): a libFuzzer target; built only in
# a clang build with TV_FUZZ=ON (the Makefile's sanitizer build). `make
# fuzz-test` runs each for a fixed number of inputs.
function(tv_fuzzer name)
  cmake_parse_arguments(TV "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${TV_SOURCES})
  # Only the fuzzer's own unit is instrumented for coverage, and there the
  # vptr check would count as an edge whether its cache of checked types
  # held the object's vtable address: where the vtables lie differs from
  # one build to another (the length of the source paths in the program's
  # constants moves them), so the same inputs reached other coverage and a
  # pass parted ways in another checkout. The code under test keeps the
  # check.
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer -fno-sanitize=vptr)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${TV_DEPS})
  set_property(GLOBAL APPEND PROPERTY TV_FUZZERS ${name})
endfunction()

# tv_add_subfolders(): adds every direct subfolder that has a CMakeLists.txt,
# so that a new folder needs no edit of its parent.
macro(tv_add_subfolders)
  file(GLOB tv_children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(tv_child ${tv_children})
    if(IS_DIRECTORY ${tv_child} AND EXISTS ${tv_child}/CMakeLists.txt)
      add_subdirectory(${tv_child})
    endif()
  endforeach()
endmacro()

# tv_installed_addin_test(NAME SOURCES... [LABELS ...]): a GoogleTest binary
# that registers the built libTallyvane.so in a temporary system root and
# plays sessions through outlook-host (tests/addin_shared/installed_addin_test.h).
# Registering loads the library into the test, which therefore carries the
# platform.
function(tv_installed_addin_test name)
  cmake_parse_arguments(TV "" "" "SOURCES;LABELS" ${ARGN})
  if(NOT (TARGET Tallyvane AND TARGET outlook-host))
    return()
  endif()
  tv_test(${name} SOURCES ${TV_SOURCES} LABELS ${TV_LABELS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  tv_link_whole_platform(${name})
  add_dependencies(${name} Tallyvane outlook-host)
  target_compile_definitions(${name} PRIVATE
    TALLYVANE_ADDIN_PATH="$<TARGET_FILE:Tallyvane>" OUTLOOK_HOST_PATH="$<TARGET_FILE:outlook-host>")
endfunction()
