# The person list over a large persons file: open, paging and thumb jumps.
add_executable(browser_bench ${CMAKE_CURRENT_LIST_DIR}/browser_bench.cpp)
target_link_libraries(browser_bench PRIVATE vzapp)
veroz_warnings(browser_bench)
