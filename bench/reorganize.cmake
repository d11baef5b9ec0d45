# Reorganising a persons-like record file against SQLite's VACUUM + REINDEX.
find_package(SQLite3 QUIET)
if(SQLite3_FOUND)
  add_executable(reorganize_bench ${CMAKE_CURRENT_LIST_DIR}/reorganize_bench.cpp)
  target_link_libraries(reorganize_bench PRIVATE vzengine SQLite::SQLite3)
  veroz_warnings(reorganize_bench)
else()
  message(STATUS "SQLite3 not found: reorganize_bench is not built")
endif()
