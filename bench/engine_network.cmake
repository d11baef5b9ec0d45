# The record file engine's public calls in single-user and in network mode.
add_executable(engine_network_bench ${CMAKE_CURRENT_LIST_DIR}/engine_network_bench.cpp)
target_link_libraries(engine_network_bench PRIVATE vzengine)
veroz_warnings(engine_network_bench)
