# The record file engine against SQLite on the same work.
find_package(SQLite3 QUIET)
if(SQLite3_FOUND)
  add_executable(engine_bench ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp)
  target_link_libraries(engine_bench PRIVATE vzengine SQLite::SQLite3)
  veroz_warnings(engine_bench)
else()
  message(STATUS "SQLite3 not found: engine_bench is not built")
endif()
