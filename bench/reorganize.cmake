# Reorganising a persons-like record file: its time and peak memory.
add_executable(reorganize_bench ${CMAKE_CURRENT_LIST_DIR}/reorganize_bench.cpp)
target_link_libraries(reorganize_bench PRIVATE vzengine)
veroz_warnings(reorganize_bench)
