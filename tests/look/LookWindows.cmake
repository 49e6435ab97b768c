# The shown windows as the X server has them, listed for the look programs and the benchmarks of real windows
# by a program of its own: its own X connection, apart from the toolkit's in the program that asks.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LOOK_XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(look_windows ${CMAKE_CURRENT_LIST_DIR}/look_windows.cpp)
target_link_libraries(look_windows PRIVATE PkgConfig::LOOK_XCB)
