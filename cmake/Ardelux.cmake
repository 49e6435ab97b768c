# Helpers that keep every folder's CMakeLists.txt to a line or two.
include(GoogleTest)

# The virtual display a test that opens windows runs under. Without -noreset the server resets whenever its last
# client leaves, and a program that connects just then (right after a probe of the display) is refused.
set(ARDELUX_VIRTUAL_DISPLAY xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")

# ardelux_look_properties(<test> TIMEOUT <seconds> LABELS <labels...>): a look test's time and labels. Its
# program is told the time, to end itself, told, before ctest kills it untold.
function(ardelux_look_properties test)
  cmake_parse_arguments(A "" "TIMEOUT" "LABELS" ${ARGN})
  set_tests_properties(${test} PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS "${A_LABELS}"
                       ENVIRONMENT "LOOK_TEST_SECONDS=${A_TIMEOUT}")
endfunction()

# ardelux_library(<name> [DEPS <targets...>]): a static library of every .cpp in the calling folder but main.cpp.
# Headers are included from the src/ root: #include "foundation/XmlDocument.h".
function(ardelux_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# ardelux_program(<name> [DEPS <targets...>]): an executable of the calling folder's main.cpp.
function(ardelux_program name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  add_dependencies(${name} installation_data)
endfunction()

# ardelux_tests(<name> [DEPS <targets...>] [LABELS <labels...>] [LINK_SUITES <suites...>]): one GoogleTest
# program of every .cpp in the calling folder, its cases registered with ctest. The cases of LINK_SUITES (test
# suites by name, a parameterised one without its prefix) run the protocol's waits with the instrument double on
# a pty or TCP: they also carry the label `link`. Tests find tests/fixtures through ARDELUX_FIXTURES and the
# built programs through ARDELUX_BIN.
function(ardelux_tests name)
  cmake_parse_arguments(A "" "" "DEPS;LABELS;LINK_SUITES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    ARDELUX_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    ARDELUX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ARDELUX_BIN="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  add_dependencies(${name} installation_data)
  if(NOT A_LINK_SUITES)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${A_LABELS}")
    return()
  endif()
  set(filter "")
  foreach(suite ${A_LINK_SUITES})
    string(APPEND filter "${suite}.*:*/${suite}.*:")
  endforeach()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}" PROPERTIES LABELS "${A_LABELS};link")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${filter}" PROPERTIES LABELS "${A_LABELS}")
endfunction()

# ardelux_bench(<name> [DEPS <targets...>]): a Google Benchmark program of every .cpp in the calling folder.
function(ardelux_bench name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()

# ardelux_fuzz(<name> [DEPS <targets...>]): a libFuzzer target of every .cpp in the calling folder (clang only).
function(ardelux_fuzz name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/fuzz)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  # fuzz_targets builds every target at once (scripts/test builds them so that a change that breaks one shows).
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_dependencies(fuzz_targets ${name})
endfunction()

# ardelux_wx(<target>): compiles the target against wxWidgets' own headers: the ui layer's wx backend, and the
# tests that read the toolkit's widgets as the screen shows them.
function(ardelux_wx target)
  find_package(wxWidgets REQUIRED COMPONENTS core base)
  target_include_directories(${target} SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${target} PRIVATE ${wxWidgets_DEFINITIONS})
  target_compile_options(${target} PRIVATE ${wxWidgets_CXX_FLAGS})
endfunction()

# ardelux_build_first(<target> <folder>): every executable of <folder> and the folders under it is built after
# <target>, which it runs.
function(ardelux_build_first target folder)
  get_property(programs DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(program IN LISTS programs)
    get_target_property(type ${program} TYPE)
    if(type STREQUAL "EXECUTABLE" AND NOT program STREQUAL target)
      add_dependencies(${program} ${target})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(inner IN LISTS folders)
    ardelux_build_first(${target} ${inner})
  endforeach()
endfunction()

# ardelux_quick_build(<folder>): the programs and libraries of <folder> and the folders under it are compiled with
# light optimisation and line tables only.
function(ardelux_quick_build folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" OR type STREQUAL "STATIC_LIBRARY")
      target_compile_options(${target} PRIVATE -Og -g1)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(inner IN LISTS folders)
    ardelux_quick_build(${inner})
  endforeach()
endfunction()
