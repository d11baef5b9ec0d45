# The place import of the delivered places file against SQLite's insert of it.
find_package(SQLite3 QUIET)
if(SQLite3_FOUND)
  add_executable(import_bench ${CMAKE_CURRENT_LIST_DIR}/import_bench.cpp)
  target_link_libraries(import_bench PRIVATE vzapp SQLite::SQLite3)
  target_compile_definitions(import_bench PRIVATE
                             VEROZ_PLACES_FILE="${PROJECT_SOURCE_DIR}/resources/places/CITIES.ASC")
  veroz_warnings(import_bench)
else()
  message(STATUS "SQLite3 not found: import_bench is not built")
endif()
